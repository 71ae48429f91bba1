/*
 * Drives the single message box from building to destruction: it is built from a layout under the
 * dialog root, shows a rich text with one or two buttons, and hands the box id to the callback of
 * the tapped button. Taps enter through the frame driver, and most callbacks append a string to
 * the fixture's list, so tests compare what was called and with which id. The dialog root lives in
 * the shared config and must be set before initDialog. The box persists across openings until
 * destroyInstance, so each test ends by dropping both.
 */
#include "LobbyScene.h"

#include "CConfig/Singleton.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "GUI/XRich.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Settings.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/TextMetrics.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using hostkit::Button;
using hostkit::Node;

// Reads the stored instance without creating one, so it must exist by the time SetUp comes here.
DBConfig* config() {
    return Singleton<DBConfig>::mSingleton;
}

class MessageboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        ASSERT_NE(scene_, nullptr);
        config()->setDialogRoot(scene_);
        // Reports left from starting the scene would upset the tests that expect an exact number
        // of them.
        hostkit::clearMessageBoxes();
    }
    void TearDown() override {
        XMessagebox::destroyInstance();
        // The config keeps a raw scene pointer, which would dangle once the scene is gone.
        config()->setDialogRoot(nullptr);
    }

    // Leaves the box built but hidden. It uses EXPECT because a fatal assertion returns without a
    // value, which a function with a result does not allow.
    XMessagebox* build() {
        XMessagebox* box = XMessagebox::getInstance();
        EXPECT_TRUE(box->initDialog("DialogLayer.csb"));
        driver_.step();
        return box;
    }
    // Logs the label and the id, as in "ok 7". The label is copied, but the fixture is captured by
    // pointer, so the box must not outlive it; TearDown sees to that.
    XMessagebox::Callback record(const std::string& what) {
        return [this, what](int id) { calls_.push_back(what + " " + std::to_string(id)); };
    }
    static bool live(const Button* button) {
        return button->isVisibleInTree() && button->isEnabled() && button->isTouchEnabled();
    }

    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
    std::vector<std::string> calls_;
};

TEST_F(MessageboxTest, BuildsHiddenUnderTheDialogRoot) {
    XMessagebox* box = build();
    Node* root = box->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), scene_);
    // No sibling under the dialog root can be given a higher order than this.
    EXPECT_EQ(root->localZ(), INT_MAX);
    EXPECT_FALSE(root->isVisible());
    ASSERT_NE(box->getRich(), nullptr);
    EXPECT_EQ(box->getRich()->parent(), box->getTextPanel());
    // Building puts one filler element in the rich text, which the first opening replaces rather
    // than adds to.
    ASSERT_EQ(box->getRich()->elements().size(), 1u);
    EXPECT_EQ(box->getRich()->elements()[0].text, "Test.....");
    EXPECT_TRUE(driver_.messageBoxes().empty());

    // Built once: a second call keeps the same root.
    EXPECT_TRUE(box->initDialog("DialogLayer.csb"));
    EXPECT_EQ(box->getRoot(), root);
    EXPECT_EQ(scene_->childCount(), 1u);
}

struct PressCase {
    bool two;
    const char* button;
    std::vector<std::string> calls;
};

TEST_F(MessageboxTest, BothFormsShowTheirButtonsAndCallBackWithTheId) {
    const std::vector<PressCase> cases = {
        {true, "ok_two", {"ok 7"}},
        {true, "cancel", {"cancel 7"}},
        {false, "ok_one", {"ok 7"}},
    };
    // One box serves all the rows, so the last row also covers the change from two buttons to one.
    XMessagebox* box = build();
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.button);
        calls_.clear();
        bool shown =
            c.two ? box->OpenMessagebox(7, "<Text,5>Leave?</Text>", record("ok"), record("cancel"))
                  : box->OpenMessagebox(7, "<Text,5>Leave?</Text>", record("ok"));
        ASSERT_TRUE(shown);
        driver_.step();
        EXPECT_TRUE(box->getRoot()->isVisible());
        EXPECT_EQ(box->getBoxId(), 7);
        EXPECT_EQ(live(box->getOkTwoButton()), c.two);
        EXPECT_EQ(live(box->getCancelButton()), c.two);
        EXPECT_EQ(live(box->getOkOneButton()), !c.two);
        ASSERT_EQ(box->getRich()->elements().size(), 1u);
        EXPECT_EQ(box->getRich()->elements()[0].text, "Leave?");

        // Where the hidden form's buttons sit, a tap reaches nothing.
        const Button* hidden = c.two ? box->getOkOneButton() : box->getOkTwoButton();
        EXPECT_FALSE(driver_.tap(hktest::FrameDriver::centreOf(hidden)));
        EXPECT_TRUE(calls_.empty());

        ASSERT_TRUE(driver_.tapNode(c.button));
        driver_.step();
        EXPECT_EQ(calls_, c.calls);
        EXPECT_FALSE(box->getRoot()->isVisible());

        // Hidden, the box takes no more touches.
        EXPECT_FALSE(driver_.tap(hktest::FrameDriver::centreOf(box->getOkOneButton())));
        EXPECT_EQ(calls_, c.calls);
    }
}

TEST_F(MessageboxTest, OpeningPlaysTheWindowSoundAndEachButtonTheFirstClick) {
    hostkit::Settings::get().setBool("_SOUND_VOL", true);
    // Drops the calls logged while the scene started, so that a sound found below can only come
    // from building.
    hostkit::AudioEngine::get().clearCalls();
    XMessagebox* box = build();
    EXPECT_TRUE(hktest::playedEffects().empty()) << "building leaves the box hidden and silent";
    for (const char* button : {"ok_two", "cancel", "ok_one"}) {
        SCOPED_TRACE(button);
        const bool two = std::string(button) != "ok_one";
        hostkit::AudioEngine::get().clearCalls();
        ASSERT_TRUE(two ? box->OpenMessagebox(1, "Leave?", record("ok"), record("cancel"))
                        : box->OpenMessagebox(1, "Leave?", record("ok")));
        EXPECT_EQ(hktest::playedEffects(), std::vector<std::string>{"sound/window.mp3"});
        driver_.step();
        ASSERT_TRUE(driver_.tapNode(button));
        // The log runs from the clearing at the top of the loop, so the sound of opening still
        // stands before the click.
        EXPECT_EQ(hktest::playedEffects(),
                  (std::vector<std::string>{"sound/window.mp3", "sound/click01.mp3"}));
    }
    // A text that cannot be shown opens nothing and plays nothing.
    hostkit::AudioEngine::get().clearCalls();
    EXPECT_FALSE(box->OpenMessagebox(1, "<Json,hero>x.json</Json>", record("ok")));
    EXPECT_TRUE(hktest::playedEffects().empty());
}

TEST_F(MessageboxTest, OneButtonFormKeepsTheEarlierCancelCallback) {
    XMessagebox* box = build();
    ASSERT_TRUE(box->OpenMessagebox(1, "first", record("ok"), record("cancel")));
    // Replaces the id and the ok callback but leaves the first box's cancel callback in place,
    // hence "cancel 2" below.
    ASSERT_TRUE(box->OpenMessagebox(2, "second", record("ok2")));
    // Brings the cancel button back without opening again, so that it can be tapped.
    box->ChangeLogic(true);
    driver_.step();
    ASSERT_TRUE(driver_.tapNode("cancel"));
    EXPECT_EQ(calls_, std::vector<std::string>{"cancel 2"});
}

TEST_F(MessageboxTest, ACallbackMayOpenAnotherBoxOrDestroyThisOne) {
    XMessagebox* box = build();
    box->OpenMessagebox(3, "again?", [this](int id) {
        calls_.push_back("ok " + std::to_string(id));
        // Opens the same instance from inside its own callback. The press must therefore hide the
        // box before it calls back; hiding it afterwards would close what was just opened.
        XMessagebox::getInstance()->OpenMessagebox(4, "next", record("ok"));
    });
    ASSERT_TRUE(driver_.tapNode("ok_one"));
    driver_.step();
    EXPECT_EQ(calls_, std::vector<std::string>{"ok 3"});
    EXPECT_TRUE(box->getRoot()->isVisible()); // the box the callback opened stays
    EXPECT_EQ(box->getBoxId(), 4);

    box->OpenMessagebox(5, "bye", [this](int id) {
        calls_.push_back("gone " + std::to_string(id));
        // The instance is gone when this returns, so the press may not touch it after the
        // callback.
        XMessagebox::destroyInstance();
    });
    // Keeps the node alive for the checks made after the box is destroyed.
    hostkit::RefPtr<Node> root(box->getRoot());
    ASSERT_TRUE(driver_.tapNode("ok_one"));
    driver_.step();
    EXPECT_EQ(calls_.back(), "gone 5");
    EXPECT_EQ(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(root->parent(), scene_);
}

TEST_F(MessageboxTest, DestroyLeavesTheRootInTheSceneWithDeadButtons) {
    XMessagebox* box = build();
    box->OpenMessagebox(8, "still there", record("ok"));
    hostkit::RefPtr<Node> root(box->getRoot());
    XMessagebox::destroyInstance();
    EXPECT_EQ(XMessagebox::peekInstance(), nullptr);
    XMessagebox::destroyInstance(); // harmless twice
    EXPECT_EQ(root->parent(), scene_);
    // The root is still visible, so the tap lands on the button, but it no longer leads to a
    // callback.
    ASSERT_TRUE(driver_.tapNode("ok_one"));
    driver_.step();
    EXPECT_TRUE(calls_.empty());

    // The next scene's start builds a fresh box.
    XMessagebox* next = XMessagebox::getInstance();
    EXPECT_EQ(next->getRoot(), nullptr);
    EXPECT_TRUE(next->initDialog("DialogLayer.csb"));
    // The old root is still held, so its address cannot be reused and comparing the pointers is
    // meaningful.
    EXPECT_NE(next->getRoot(), root.get());
}

TEST_F(MessageboxTest, NamedDialogsUnderTheDialogRoot) {
    XMessagebox* box = build();
    EXPECT_FALSE(box->isExistThisDialog("notice"));
    // Renames the root node itself, which makes it findable by name under the dialog root.
    box->setDialogName("notice");
    EXPECT_EQ(box->getRoot()->name(), "notice");
    EXPECT_TRUE(box->isExistThisDialog("notice"));
    box->hideMessagebox("other"); // no such child: nothing happens
    EXPECT_EQ(box->getRoot()->parent(), scene_);
    // Takes the named child out of the dialog root rather than making it invisible, so its parent
    // is null afterwards.
    box->hideMessagebox("notice");
    EXPECT_EQ(box->getRoot()->parent(), nullptr);
    EXPECT_FALSE(box->isExistThisDialog("notice"));
}

TEST_F(MessageboxTest, TextIsCentredInThePanel) {
    XMessagebox* box = build();
    const float W = box->getTextPanel()->contentSize().width;
    const float H = box->getTextPanel()->contentSize().height;
    ASSERT_EQ(W, 600);
    ASSERT_EQ(H, 200);
    const float h = hostkit::TextMetrics::lineHeight(16);

    // Narrow: centred on one line.
    ASSERT_TRUE(box->SetupRich("Hello"));
    const float w = hostkit::TextMetrics::lineWidth("Hello", 16);
    // The x is cut to a whole number: a text 40 wide in the 600 wide panel would start at 560 / 2
    // = 280.
    EXPECT_EQ(box->getRich()->position().x, static_cast<int>((W - w) / 2));
    // With a line height of 20, one line would give 10 - 100 = -90.
    EXPECT_EQ(box->getRich()->position().y, h / 2 - H / 2);
    EXPECT_EQ(box->getRich()->contentSize().width, W);
    EXPECT_EQ(box->getRich()->anchor().x, 0);

    // Twice the panel's width: from x 0, a block of three lines.
    const std::string wide(150, 'm'); // 150 narrow characters of 8 = 1200
    ASSERT_EQ(hostkit::TextMetrics::lineWidth(wide, 16), 2 * W);
    ASSERT_TRUE(box->SetupRich(wide));
    EXPECT_EQ(box->getRich()->position().x, 0);
    // The offset is reckoned with three lines, one more than the two that 1200 over 600 wraps
    // into. With a line height of 20 it would be 30 - 100 = -70.
    EXPECT_EQ(box->getRich()->position().y, 3 * h / 2 - H / 2);
    EXPECT_EQ(box->getRich()->lineCount(), 2u);

    // A panel without width does not divide by zero.
    box->getTextPanel()->setContentSize(hostkit::Size(0, H));
    ASSERT_TRUE(box->SetupRich("Hello"));
    EXPECT_EQ(box->getRich()->position().x, 0);
    EXPECT_EQ(box->getRich()->position().y, h / 2 - H / 2);
}

TEST_F(MessageboxTest, ATextThatDoesNotParseIsNotShown) {
    XMessagebox* box = build();
    EXPECT_FALSE(box->OpenMessagebox(1, "<Json,hero>x.json</Json>", record("ok")));
    EXPECT_FALSE(box->getRoot()->isVisible());
    ASSERT_EQ(driver_.messageBoxes().size(), 1u);
    // A refused text is reported once through a host message box, whose text names the source file
    // while its title is empty.
    EXPECT_NE(driver_.messageBoxes()[0].text.find("XMessagebox.cpp"), std::string::npos);
    EXPECT_EQ(driver_.messageBoxes()[0].title, "");
}

TEST_F(MessageboxTest, ABrokenLayoutIsReportedAndNotKept) {
    // Under tags 5 and 1 stand buttons 1 and 3 but not 2, the cancel button, so the build gets
    // past the panel and fails late.
    const std::string noCancel = R"({ "root": { "kind": "node", "children": [
        { "kind": "layout", "tag": 2, "size": [600, 200] },
        { "kind": "node", "tag": 5, "children": [
          { "kind": "layout", "tag": 1, "size": [600, 100], "children": [
            { "kind": "button", "tag": 1 }, { "kind": "button", "tag": 3 } ] } ] } ] } })";
    // Lacks the layout with tag 2 that should hold the text.
    const std::string noPanel = R"({ "root": { "kind": "node", "children": [
        { "kind": "node", "tag": 5 } ] } })";
    driver_.folder().write("NoCancel.csb", noCancel);
    driver_.folder().write("NoPanel.csb", noPanel);

    struct FailCase {
        const char* name;
        std::string file;
        bool dialogRoot;
    };
    // The second row uses the good layout, so the null dialog root is all that is wrong there. The
    // two written layouts are given by their path in the test folder.
    const std::vector<FailCase> cases = {
        {"missing file", "Missing.csb", true},
        {"no dialog root", "DialogLayer.csb", false},
        {"no text panel", driver_.folder().file("NoPanel.csb"), true},
        {"no cancel button", driver_.folder().file("NoCancel.csb"), true},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        hostkit::clearMessageBoxes();
        config()->setDialogRoot(c.dialogRoot ? scene_ : nullptr);
        XMessagebox* box = XMessagebox::getInstance();
        EXPECT_FALSE(box->initDialog(c.file));
        ASSERT_EQ(driver_.messageBoxes().size(), 1u);
        // A backward search from position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(driver_.messageBoxes()[0].text.rfind("LINE = ", 0), 0u);
        EXPECT_EQ(box->getRoot(), nullptr);
        // Nothing may stay in the scene, even when the layout loaded and a widget was then found
        // to be absent.
        EXPECT_EQ(scene_->childCount(), 0u);
        // Each row needs a new instance, so that it does not start from the state of the failed
        // one.
        XMessagebox::destroyInstance();
    }
    // Nothing half-built is left over: the good layout builds afterwards.
    config()->setDialogRoot(scene_);
    EXPECT_TRUE(XMessagebox::getInstance()->initDialog("DialogLayer.csb"));
}

} // namespace
