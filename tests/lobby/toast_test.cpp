/*
 * Pops toasts through TipHelper into a started lobby scene and checks how long they live, how they
 * are animated and how they are laid out. A test calls a pop function with scene_ as parent, moves
 * time on through driver_ and looks the toast up by name among the scene's children. Where the
 * kinds share behaviour, a table of names and functions puts them through the same steps.
 */
#include "LobbyScene.h"

#include "CommonUIFile/TipHelper.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/TextMetrics.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using hostkit::Node;

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { scene_ = lobbytest::startScene(driver_); }

    // Collects every direct child with the name, so the tests can tell a single toast from two
    // stacked under the same name.
    std::vector<Node*> named(const std::string& name) const {
        std::vector<Node*> out;
        for (Node* child : scene_->children()) {
            if (child->name() == name)
                out.push_back(child);
        }
        return out;
    }

    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
};

struct KindCase {
    const char* name;
    std::function<void(std::string, Node*)> pop;
    bool replaces; // a second call within 4 s replaces the first (else it is dropped)
};

TEST_F(ToastTest, ReplacementAndLifetimeByKind) {
    const std::vector<KindCase> cases = {
        {"Tag_commontip", TipHelper::PopTip, true},
        {"Tag_TipText", TipHelper::PopTipText, true},
        {"Tag_TipLayout", TipHelper::PopTipLayout, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.pop("first", scene_);
        driver_.step();
        ASSERT_EQ(named(c.name).size(), 1u);
        // Kept for its address only: a replaced toast may already be destroyed, so first is
        // compared below but no longer used after the second pop.
        Node* first = named(c.name)[0];
        EXPECT_EQ(first->localZ(), 1000);
        driver_.advance(1.0);
        c.pop("second", scene_);
        driver_.step();
        ASSERT_EQ(named(c.name).size(), 1u);
        EXPECT_EQ(named(c.name)[0] == first, !c.replaces);

        // The one showing goes 4 s after it was shown.
        double shownFor = c.replaces ? 1.0 / 60 : 1.0 + 2.0 / 60;
        // shownFor is the age of the toast now in the scene: one 1/60 s frame for a replacement,
        // or frame, second and frame for a survivor. This advance stops at age 3.95 s in both
        // cases, and the next 0.1 s carries it to 4.05 s.
        driver_.advance(4.0 - shownFor - 0.05);
        EXPECT_EQ(named(c.name).size(), 1u);
        driver_.advance(0.1);
        EXPECT_TRUE(named(c.name).empty());

        // Once it is gone a new one shows.
        c.pop("third", scene_);
        driver_.step();
        EXPECT_EQ(named(c.name).size(), 1u);
        driver_.advance(4.1);
        EXPECT_TRUE(named(c.name).empty());

        // A null parent has to be survived; there is no scene to look in afterwards, so returning
        // is the whole check.
        c.pop("none", nullptr);
    }
}

// What a toast's animated node shows at a time after it was shown.
struct LookMark {
    double at;
    float scaleY;
    int opacity;
    bool present;
};

TEST_F(ToastTest, EachKindGrowsHoldsShrinksAndGoes) {
    struct LookCase {
        const char* name;
        std::function<void(std::string, Node*)> pop;
        // The node that grows and shrinks: the layout's "Image_1", or the toast itself.
        std::function<Node*(Node*)> animated;
        float startScaleY;
    };
    const std::vector<LookCase> cases = {
        {"Tag_commontip", TipHelper::PopTip,
         [](Node* tip) {
             return static_cast<CCommonTips*>(tip)->getWidget()->childByName("Image_1");
         },
         0.1f},
        {"Tag_TipText", TipHelper::PopTipText, [](Node* tip) { return tip; }, 1.0f},
        {"Tag_TipLayout", TipHelper::PopTipLayout, [](Node* tip) { return tip; }, 1.0f},
    };
    // The 3.25 s mark lies halfway through the shrink from 1 at 3.2 s to 0.01 at 3.3 s: 1 - 0.99 /
    // 2 = 0.505. The node is then invisible but stays in the scene until about 4 s, which the last
    // two marks bracket.
    const std::vector<LookMark> marks = {
        {0.2, 1.0f, 255, true},  {3.2, 1.0f, 255, true}, {3.25, 0.505f, 255, true},
        {3.3, 0.01f, 255, true}, {3.31, 0.01f, 0, true}, {3.98, 0.01f, 0, true},
        {4.02, 0.01f, 0, false},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.pop("notice", scene_);
        // The first frame enters the layout toast and starts every clock at 0.
        driver_.stepMicros(0);
        Node* tip = scene_->childByName(c.name);
        ASSERT_NE(tip, nullptr);
        // This reference keeps the node alive after the toast leaves the scene, since the last
        // mark still reads its scale and opacity.
        hostkit::RefPtr<Node> animated(c.animated(tip));
        ASSERT_NE(animated.get(), nullptr);
        EXPECT_FLOAT_EQ(animated->scaleY(), c.startScaleY);
        double now = 0;
        for (const LookMark& m : marks) {
            driver_.advance(m.at - now);
            now = m.at;
            EXPECT_NEAR(animated->scaleY(), m.scaleY, 0.02f) << "at " << m.at;
            EXPECT_EQ(animated->opacity(), m.opacity) << "at " << m.at;
            EXPECT_EQ(scene_->childByName(c.name) != nullptr, m.present) << "at " << m.at;
        }
    }
}

TEST_F(ToastTest, LayoutToastFitsItsText) {
    TipHelper::PopTip("房间已满", scene_);
    driver_.step();
    auto* tip = dynamic_cast<CCommonTips*>(scene_->childByName("Tag_commontip"));
    ASSERT_NE(tip, nullptr);
    Node* image = tip->getWidget()->childByName("Image_1");
    auto* label = dynamic_cast<hostkit::Text*>(image->childByName("Label_2"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "房间已满");
    // Four wide characters at the label's size 24.
    float width = hostkit::TextMetrics::lineWidth("房间已满", 24);
    // The image is as wide as the text plus 20 on either side, which is why the label starts at x
    // 20.
    EXPECT_EQ(image->contentSize(), hostkit::Size(width + 40, 50));
    EXPECT_FLOAT_EQ(label->position().x, 20);
    // The 600 x 50 widget is centred in the window.
    EXPECT_EQ(tip->getRoot()->position(), hostkit::Point((1136 - 600) / 2.0f, (640 - 50) / 2.0f));
    EXPECT_FALSE(tip->getWidget()->isTouchEnabled());
    // One 1/60 s frame into a 0.2 s growth from 0.1 to 1 gives 0.1 + 0.9 / 12 = 0.175.
    EXPECT_NEAR(image->scaleY(), 0.1f + 0.9f * (1.0f / 60) / 0.2f, 1e-4);
    driver_.advance(0.2);
    EXPECT_FLOAT_EQ(image->scaleY(), 1.0f);
}

TEST_F(ToastTest, TextToastsUseTheirFontAndSitAtTheCentre) {
    // A size unlike the 1136 x 640 window shows that the centre (500, 300) comes from the parent;
    // the window's own would be (568, 320).
    scene_->setContentSize(hostkit::Size(1000, 600));
    TipHelper::PopTipText("Hello", scene_);
    auto* text = dynamic_cast<TipText*>(scene_->childByName("Tag_TipText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font(), "fnt/1000.TTF");
    EXPECT_EQ(text->fontSize(), 27);
    EXPECT_EQ(text->position(), hostkit::Point(500, 300));

    TipHelper::PopTipLayout("Hello", scene_);
    driver_.step();
    auto* box = dynamic_cast<TipLayout*>(scene_->childByName("Tag_TipLayout"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contentSize(), hostkit::Size(27 * 2.5f, 27));
    EXPECT_EQ(box->backgroundType(), hostkit::BackgroundType::Solid);
    EXPECT_EQ(box->backgroundOpacity(), 127);
    EXPECT_EQ(box->position(), hostkit::Point(500, 300));
}

TEST_F(ToastTest, MissingLayoutShowsTheFaultBoxAndNoToast) {
    // A search path without the toast's layout.
    hostkit::Files::get().setSearchPaths({driver_.folder().path()});
    TipHelper::PopTip("text", scene_);
    driver_.step(2);
    EXPECT_EQ(scene_->childByName("Tag_commontip"), nullptr);
    ASSERT_EQ(driver_.messageBoxes().size(), 1u);
    // With start 0, rfind can match only at the beginning, so this tests the prefix and leaves the
    // rest free.
    EXPECT_EQ(driver_.messageBoxes()[0].text.rfind("LINE = ", 0), 0u);
    EXPECT_EQ(driver_.messageBoxes()[0].title, "");
}

} // namespace
