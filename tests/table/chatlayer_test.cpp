// The quick-phrase panel alone on a running scene: its eight phrases, the send of a tapped
// phrase, the 10 s throttle on the monotonic clock across panels and wall-clock steps, a
// missing template, and the close button.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GameTable/GPoker/ChatLayer.h"
#include "hostkit/base/Clock.h"
#include "hostkit/files/Settings.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"
#include "lobby/LobbyScene.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::ChatLayer;

// Keeps what each phrase request carried instead of queueing it.
class SendRecorder : public CCConfig {
public:
    std::vector<std::string> sent; // "<id> <name> <Account> <ChatID> <Sex>"
    int Sends(Levels* record, int messageId, const std::string& name) override {
        sent.push_back(std::to_string(messageId) + " " + name + " " +
                       record->getStrValue("Account") + " " + record->getStrValue("ChatID") + " " +
                       record->getStrValue("Sex"));
        return 1;
    }
};

class ChatLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ChatLayer::resetChatTime();
        scene_ = lobbytest::startScene(driver_);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        player_.setAccount("ann");
        player_.setSex(2);
    }
    void TearDown() override { ChatLayer::resetChatTime(); }

    ChatLayer* open() {
        auto* chat = hostkit::create<ChatLayer>();
        if (chat != nullptr)
            scene_->add(chat, 99);
        driver_.step();
        return chat;
    }
    // Taps phrase k (from 1) of the open panel.
    void tapPhrase(ChatLayer* chat, int k) {
        hostkit::Node* item = chat->findByName("chat" + std::to_string(k - 1));
        ASSERT_NE(item, nullptr);
        // The tap acts at once, at the present time.
        ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(item)));
    }
    bool toastShown(ChatLayer* chat) {
        auto* tip = chat->childByName("Tag_TipLayout");
        if (tip == nullptr)
            return false;
        for (hostkit::Node* c : tip->children())
            if (auto* t = dynamic_cast<hostkit::Text*>(c))
                return t->text() == db_.getText2("NO_10", "Text_China");
        return false;
    }
    std::string sentPhrase(int k) const {
        return std::to_string(MSG_CHAT) + " ann ann " + std::to_string(k) + " 2";
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hostkit::Scene* scene_ = nullptr;
    SendRecorder config_;
    cPlayer player_;
    DBConfig db_;
};

TEST_F(ChatLayerTest, ListsTheEightPhrases) {
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->childByName("BackGround"), nullptr);
    EXPECT_EQ(chat->childByName("BackGround")->opacity(), 150);
    hostkit::ListView* list = chat->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->bounce());
    EXPECT_TRUE(list->clipping());
    const std::vector<hostkit::Widget*> items = list->items();
    ASSERT_EQ(items.size(), 8u) << "the model's own place in the list is not an item";
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->name(), "chat" + std::to_string(i));
        EXPECT_TRUE(items[i]->isTouchEnabled());
        auto* label = dynamic_cast<hostkit::Text*>(items[i]->findByName("Text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), db_.getText2("CHAT_" + std::to_string(i + 1), "Text_China"));
        EXPECT_FALSE(label->text().empty());
    }
    // A second entry fills the list anew.
    hostkit::RefPtr<ChatLayer> keep(chat);
    chat->removeFromParent(false);
    scene_->add(chat, 99);
    EXPECT_EQ(list->items().size(), 8u);
}

TEST_F(ChatLayerTest, EachPhraseIsSentWithItsNumberAccountAndSex) {
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    // The first phrase of the process goes at once, though the monotonic clock has only just
    // started.
    std::vector<std::string> expected;
    for (int k = 1; k <= ChatLayer::kPhraseCount; ++k) {
        SCOPED_TRACE(k);
        chat->setVisible(true);
        tapPhrase(chat, k);
        expected.push_back(sentPhrase(k));
        EXPECT_EQ(config_.sent, expected);
        EXPECT_FALSE(chat->isVisible()) << "a sent phrase hides the panel";
        driver_.advance(10.0);
    }
}

// Refused at 9,999 ms after the accepted phrase, sent at 10,000 ms; the wait holds for the
// whole process, across panels.
TEST_F(ChatLayerTest, OnePhrasePerTenSecondsAcrossPanels) {
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    const hostkit::Micros accepted = hostkit::Clock::get().now();
    tapPhrase(chat, 1);
    ASSERT_EQ(config_.sent.size(), 1u);

    struct Case {
        const char* title;
        hostkit::Micros afterMs; // since the accepted phrase
        bool newPanel;           // the table was left and entered again
        bool sent;
    };
    const std::vector<Case> cases = {
        {"at once", 0, false, false},
        {"new panel at 5,000 ms", 5000, true, false},
        {"9,999 ms", 9999, false, false},
        {"10,000 ms", 10000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.newPanel) {
            chat->removeFromParent();
            chat = open();
            ASSERT_NE(chat, nullptr);
        }
        chat->removeByName("Tag_TipLayout");
        chat->setVisible(true);
        const hostkit::Micros wait = accepted + c.afterMs * 1000 - hostkit::Clock::get().now();
        ASSERT_GE(wait, 0);
        driver_.advance(hostkit::microsToSeconds(wait));
        const size_t before = config_.sent.size();
        tapPhrase(chat, 3);
        EXPECT_EQ(config_.sent.size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(toastShown(chat), !c.sent);
        EXPECT_EQ(chat->isVisible(), !c.sent) << "a refusal leaves the panel open";
    }
    EXPECT_EQ(config_.sent.back(), sentPhrase(3));
}

// The wait runs on the monotonic clock: a wall clock set back an hour blocks nothing.
TEST_F(ChatLayerTest, AWallClockStepBackDoesNotHoldTheWait) {
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    tapPhrase(chat, 2);
    ASSERT_EQ(config_.sent.size(), 1u);
    hostkit::Clock& clock = hostkit::Clock::get();
    clock.useManual(clock.now(), clock.wallNow() - 3600 * hostkit::kMicrosPerSecond);
    driver_.advance(10.0);
    chat->setVisible(true);
    tapPhrase(chat, 4);
    EXPECT_EQ(config_.sent.size(), 2u);
    EXPECT_FALSE(toastShown(chat));
}

// Without the request template an accepted tap sends nothing but still restarts the wait.
TEST_F(ChatLayerTest, AcceptedTapWithoutTemplateStillRestartsTheWait) {
    ASSERT_NE(db_.getdatatoS(), nullptr);
    Levels saved;
    ASSERT_TRUE(db_.getdatatoS()->getLevels("GameChatInfo")->copy_Level(&saved));
    db_.getdatatoS()->delLevels("GameChatInfo");
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    tapPhrase(chat, 1);
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_FALSE(toastShown(chat));

    db_.getdatatoS()->insertCopy("GameChatInfo", &saved);
    driver_.advance(5.0);
    tapPhrase(chat, 1);
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_TRUE(toastShown(chat));
    driver_.advance(5.0);
    chat->removeByName("Tag_TipLayout");
    tapPhrase(chat, 1);
    EXPECT_EQ(config_.sent, std::vector<std::string>{sentPhrase(1)});
}

TEST_F(ChatLayerTest, CloseButtonClicksAndHides) {
    ChatLayer* chat = open();
    ASSERT_NE(chat, nullptr);
    hostkit::Node* close = chat->findByName("guanbi");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(close)));
    driver_.step();
    EXPECT_FALSE(chat->isVisible());
    EXPECT_EQ(hktest::playedEffects(), std::vector<std::string>{"sound/click01.mp3"});
    EXPECT_TRUE(config_.sent.empty());
}

} // namespace
