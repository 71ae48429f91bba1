// The seat widget over a seat layout: what loading the layout clears, the ready sign, state
// icon and owner frame, the score, the chat bubble on the manual clock, the voice-playing sign,
// the showdown positions, the information popup, and a layout with widgets missing.

#include "SeatFixture.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

#include <string>
#include <vector>

namespace {

using GPoker::GPokerPlayerInfoLayer;
using GPoker::PlayerUI;
using hostkit::Node;

// A null node, or one that is no picture, gives an empty name instead of a crash, because
// dynamic_cast passes null through. A test comparing with a real file name then fails with a
// readable message.
std::string pictureOf(const Node* node) {
    auto* image = dynamic_cast<const hostkit::Image*>(node);
    return image ? image->pictureName() : "";
}

std::string textOf(const Node* node) {
    if (auto* text = dynamic_cast<const hostkit::Text*>(node))
        return text->text();
    if (auto* text = dynamic_cast<const hostkit::BitmapText*>(node))
        return text->text();
    return "<none>";
}

class PlayerUITest : public seattest::SeatTest {
protected:
    // Searched afresh on each call, since the popup comes and goes during a test. Null means that
    // the table holds no such child, or that the child has another class.
    GPokerPlayerInfoLayer* popup() const {
        return dynamic_cast<GPokerPlayerInfoLayer*>(table_->childByName("PlayerInfoLayer"));
    }
    // Counts exact path matches over the whole recorded list, so the numbers expected in a test
    // are running totals, not sounds since the last check.
    size_t effectsOf(const std::string& path) const {
        size_t n = 0;
        for (const std::string& played : hktest::playedEffects())
            n += played == path ? 1 : 0;
        return n;
    }
};

TEST_F(PlayerUITest, LoadingTheSeatLayoutClearsItsTextsAndHidesItsSigns) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->ignoresAnchor());
    EXPECT_EQ(widget->GetUserAccount(), "acc2");
    EXPECT_EQ(textOf(find("name")), "");
    EXPECT_EQ(textOf(find("jifenshu")), "");
    EXPECT_FALSE(find("zhunbei")->isVisible());
    EXPECT_FALSE(find("zhuangtai")->isVisible());
    // Both widgets need touch switched on as well as a handler; the popup test below taps each of
    // them in turn.
    for (const char* touched : {"biankuang", "touxiang"}) {
        auto* w = dynamic_cast<hostkit::Widget*>(find(touched));
        EXPECT_TRUE(w->isTouchEnabled()) << touched;
        EXPECT_TRUE(w->hasTouchHandler()) << touched;
    }

    // The voice-playing sign: a sprite animating the three pictures, centred in the node.
    Node* record = find("RecordNode");
    EXPECT_FALSE(record->isVisible());
    // Checked with ASSERT because the next line indexes the first child.
    ASSERT_EQ(record->childCount(), 1u);
    auto* sprite = dynamic_cast<hostkit::Sprite*>(record->children()[0]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->position().x, 20);
    EXPECT_FLOAT_EQ(sprite->position().y, 15);
    // The animation already runs after loading, while the sign is still hidden. Showing and hiding
    // are checked below through the node's visibility.
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    widget->ShowRecordAction();
    std::vector<std::string> shown;
    // Samples at 0.5, 1.0, 1.5 and 2.0 seconds expect pictures 2, 3, 1 and 2. The third sample
    // shows the wrap to the first picture, the fourth that the animation goes on repeating.
    for (int i = 0; i < 4; ++i) {
        driver_.advance(0.5);
        shown.push_back(sprite->pictureName());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"game/playRecord2.png", "game/playRecord3.png",
                                               "game/playRecord1.png", "game/playRecord2.png"}));
    EXPECT_TRUE(record->isVisible());
    widget->HideRecordAction();
    EXPECT_FALSE(record->isVisible());
}

// Each row: the calls made in turn, then what the ready sign, the state icon and the frame show.
TEST_F(PlayerUITest, ReadySignStateIconAndOwnerFrame) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    Node* ready = find("zhunbei");
    Node* state = find("zhuangtai");
    Node* frame = find("biankuang");

    // The ready sign and the state icon are two widgets: showing the sign must not bring up the
    // icon.
    widget->ShowReady(true);
    EXPECT_TRUE(ready->isVisible());
    EXPECT_FALSE(state->isVisible());
    // State 0 hides the icon and leaves the ready sign as it was.
    widget->ShowState(0);
    EXPECT_TRUE(ready->isVisible());
    EXPECT_FALSE(state->isVisible());
    // A state other than 0 takes the place of the ready sign. Its number becomes two digits in the
    // picture name, so 3 gives State_03.
    widget->ShowState(3);
    EXPECT_FALSE(ready->isVisible());
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(pictureOf(state), "game/State_03.png");
    // Hiding the sign must leave the icon of state 3 alone, as the two are switched separately in
    // this direction.
    widget->ShowReady(false);
    EXPECT_FALSE(ready->isVisible());
    EXPECT_TRUE(state->isVisible());
    widget->ShowState(5);
    EXPECT_EQ(pictureOf(state), "game/State_05.png");

    // One call sets both the owner flag and the frame picture, 1 for the owner and 2 for anyone
    // else, so each is checked after each change.
    widget->ShowMaster(true);
    EXPECT_TRUE(widget->isMaster());
    EXPECT_EQ(pictureOf(frame), "game/Avatarbox_1.png");
    widget->ShowMaster(false);
    EXPECT_FALSE(widget->isMaster());
    EXPECT_EQ(pictureOf(frame), "game/Avatarbox_2.png");

    // The offline look greys the avatar; a state shown afterwards takes it away.
    Node* avatar = find("Sprite");
    widget->setOutlineShow(true);
    EXPECT_EQ(avatar->color(), (hostkit::Color3{128, 128, 128}));
    widget->ShowState(2);
    EXPECT_EQ(avatar->color(), (hostkit::Color3{255, 255, 255}));
    // Greyed once more so that switching the look off is tested by itself, without a state call
    // restoring the white.
    widget->setOutlineShow(true);
    widget->setOutlineShow(false);
    EXPECT_EQ(avatar->color(), (hostkit::Color3{255, 255, 255}));
}

TEST_F(PlayerUITest, NameAndScore) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    // Reads 0 before a score has been shown, although the label is still empty at that point.
    EXPECT_EQ(widget->GetUserMoney(), 0);
    // A negative score keeps its sign in the label and reads back as the same number.
    widget->ShowUserMoney(-35);
    EXPECT_EQ(textOf(find("jifenshu")), "-35");
    EXPECT_EQ(widget->GetUserMoney(), -35);
    // Adding sets the value as well.
    widget->AddUserMoney(12);
    // Starting from -35, a real addition would give -23; reading 12 shows that the old value is
    // replaced.
    EXPECT_EQ(widget->GetUserMoney(), 12);
    // Clearing goes back to the starting score held in the configuration, not to an empty label,
    // so the entry is changed first to a value that cannot be mistaken for a default.
    db_.getHttpUpAutoSpript("config")->getLevels("config")->changeIntValue("JiFen", 1000);
    widget->ClearUserMoney();
    EXPECT_EQ(textOf(find("jifenshu")), "1000");
    // Without a configured starting score the seat starts at 0, not at the no-value.
    db_.getHttpUpAutoSpript("config")->getLevels("config")->delnode("JiFen");
    widget->ClearUserMoney();
    EXPECT_EQ(textOf(find("jifenshu")), "0");

    // Eleven characters go in, and the first six come out followed by three dots. A short name
    // such as "Bo" is shown whole in the tests below.
    widget->ShowUserName("Annabelle#x");
    EXPECT_EQ(textOf(find("name")), "Annabe...");
}

TEST_F(PlayerUITest, TheChatBubbleFadesInStaysAndFadesOut) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    Node* bubble = find("liaotian");
    auto* words = dynamic_cast<hostkit::Text*>(find("hua"));
    // Taken before the first phrase, since the bubble is resized to fit the words: its width
    // follows the text plus 50 while its height must stay the same.
    const float height = bubble->contentSize().height;

    widget->ShowChatWord(1);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(words->text(), db_.getText2("CHAT_1", "Text_China"));
    EXPECT_FALSE(words->text().empty());
    EXPECT_FLOAT_EQ(bubble->contentSize().width, words->contentSize().width + 50);
    EXPECT_FLOAT_EQ(bubble->contentSize().height, height);
    // The phrase number picks the text and the sound alike: 1 stands in both CHAT_1 and word1.mp3.
    EXPECT_EQ(effectsOf("GPoker/audio/word1.mp3"), 1u);

    // Running totals on the clock: at 0.1 s the bubble is fully opaque, at 1.6 s it still is, at
    // 1.85 s it is part way through fading, and at 2.1 s it is hidden.
    driver_.advance(0.1);
    EXPECT_EQ(bubble->opacity(), 255);
    driver_.advance(1.5);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->opacity(), 255);
    driver_.advance(0.25);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_LT(bubble->opacity(), 255);
    driver_.advance(0.25);
    EXPECT_FALSE(bubble->isVisible());

    // A phrase over one still fading stays its whole time: the older fade does not hide it.
    widget->ShowChatWord(2);
    // 1.9 seconds falls inside the fade, which lies between 1.6 and 2.1. The old phrase would hide
    // the bubble 0.2 seconds later, yet it must still be visible 1.5 seconds after the new one,
    // and go at 2.1 seconds of its own.
    driver_.advance(1.9);
    widget->ShowChatWord(5);
    EXPECT_EQ(words->text(), db_.getText2("CHAT_5", "Text_China"));
    driver_.advance(1.5);
    EXPECT_TRUE(bubble->isVisible());
    driver_.advance(0.6);
    EXPECT_FALSE(bubble->isVisible());

    widget->ShowChatWord(3);
    // Phrase 0 closes the bubble at once and has no sound. The short advance afterwards makes sure
    // that the fade-in of phrase 3, cut off here, does not bring the bubble back.
    widget->ShowChatWord(0);
    EXPECT_FALSE(bubble->isVisible());
    driver_.advance(0.2);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(effectsOf("GPoker/audio/word3.mp3"), 1u);
    EXPECT_EQ(effectsOf("GPoker/audio/word0.mp3"), 0u);
}

TEST_F(PlayerUITest, TheSeatLayoutFollowsVisibilityAndShowdownPositions) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    // The layout is a node of its own, so the widget has to pass its visibility on to it.
    widget->setVisible(false);
    EXPECT_FALSE(layout_->isVisible());
    widget->setVisible(true);
    EXPECT_TRUE(layout_->isVisible());

    struct Case {
        int view;
        bool showdown;
        float x;
    };
    // At a showdown view 0 moves to x 80 and view 2 to x 520, each 220 away from 300; views 1 and
    // 3 stand at 300. Without a showdown views 0 and 2 are back at 300 too.
    for (const Case& c : {Case{0, true, 80}, Case{2, true, 520}, Case{1, true, 300},
                          Case{3, true, 300}, Case{0, false, 300}, Case{2, false, 300}}) {
        // Each row starts from the same point, so no row depends on where the one before left the
        // layout.
        widget->setPosionOk(hostkit::Point(300, 200));
        widget->changeComparePosition(c.view, c.showdown);
        EXPECT_FLOAT_EQ(layout_->position().x, c.x) << c.view << " " << c.showdown;
        EXPECT_FLOAT_EQ(layout_->position().y, 200);
    }
    // The rows above start at 300, where "moved to 300" and "left alone" look the same. Starting
    // from 10 tells them apart: x is set to 300, and the position given here is not kept.
    widget->setPosionOk(hostkit::Point(10, 20));
    EXPECT_FLOAT_EQ(layout_->position().x, 10);
    widget->changeComparePosition(1, false);
    EXPECT_FLOAT_EQ(layout_->position().x, 300);
}

TEST_F(PlayerUITest, TouchingTheAvatarOpensThePopupAndASecondTouchClosesIt) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->ShowUserName("Bo");
    widget->setUserID("5150");
    widget->setIPAddress("192.168.1.9");
    // Not being the owner keeps the fill-in of the player's own id and address out of this test,
    // so the popup must show just what was set above.
    widget->ShowMaster(false);

    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(find("touxiang"))));
    driver_.step();
    GPokerPlayerInfoLayer* open = popup();
    ASSERT_NE(open, nullptr);
    // The high z order draws the popup over table children with lower ones, which is why a tap at
    // the avatar's place meets the popup first.
    EXPECT_EQ(open->localZ(), 999999);
    EXPECT_EQ(textOf(open->getNameText()), "Bo");
    EXPECT_EQ(textOf(open->getIdText()), "5150");
    EXPECT_EQ(textOf(open->getAddressText()), "192.168.1.9");

    // The second touch on the avatar lands on the open popup, which goes.
    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(find("touxiang"))));
    driver_.step();
    EXPECT_EQ(popup(), nullptr);

    // Through the frame, and closed by the avatar's own handler with the click sound.
    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(find("biankuang"))));
    driver_.step();
    ASSERT_NE(popup(), nullptr);
    // A touch that has just begun must do nothing; the popup is toggled when the touch ends.
    // Without this check a single tap could open and close it again.
    widget->HeadClick(nullptr, hostkit::TouchPhase::Began);
    EXPECT_NE(popup(), nullptr);
    widget->HeadClick(nullptr, hostkit::TouchPhase::Ended);
    EXPECT_EQ(popup(), nullptr);
    // By now the popup has been opened twice and once closed by a tap on itself. A total of one
    // ties the click sound to the closing through HeadClick alone.
    EXPECT_EQ(effectsOf("sound/click01.mp3"), 1u);

    // The close button.
    widget->HeadClick(nullptr, hostkit::TouchPhase::Ended);
    ASSERT_NE(popup(), nullptr);
    ASSERT_TRUE(driver_.tapNode("guanbi"));
    driver_.step();
    EXPECT_EQ(popup(), nullptr);
}

// The owner's seat record may come without an id or an address: the player's own fill in.
TEST_F(PlayerUITest, TheOwnersSeatWithShortIdAndAddressShowsThePlayersOwn) {
    struct Case {
        bool owner;
        const char* id;
        const char* ip;
        const char* shownId;
        const char* shownIp;
    };
    const Case cases[] = {
        {true, "", "", "77", "10.0.0.7"},
        {true, "5", "1", "77", "10.0.0.7"},
        {true, "51", "1.2.3.4", "51", "1.2.3.4"},
        {false, "", "", "", ""},
        {false, "5", "x", "5", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.ip + (c.owner ? " owner" : ""));
        // Drops the widget and popup of the previous row. A popup left open would be closed by
        // HeadClick below instead of being opened with the new data.
        table_->removeAllChildren();
        PlayerUI* widget = seat();
        ASSERT_NE(widget, nullptr);
        widget->ShowMaster(c.owner);
        widget->setUserID(c.id);
        widget->setIPAddress(c.ip);
        widget->HeadClick(nullptr, hostkit::TouchPhase::Ended);
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(textOf(popup()->getIdText()), c.shownId);
        EXPECT_EQ(textOf(popup()->getAddressText()), c.shownIp);
    }
}

TEST_F(PlayerUITest, ThePopupShowsTheAvatarFileWhenItExists) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    auto* popupLayer = hostkit::create<GPokerPlayerInfoLayer>();
    ASSERT_NE(popupLayer, nullptr);
    // The picture is remembered first, since a path to a file that does not exist must leave it in
    // place rather than blank it.
    const std::string before = popupLayer->getAvatar()->pictureName();
    popupLayer->refreshData("Bo", "1", "2", driver_.folder().path() + "missing.png");
    EXPECT_EQ(popupLayer->getAvatar()->pictureName(), before);
    popupLayer->refreshData("Bo", "1", "2", "game/State_02.png");
    EXPECT_EQ(popupLayer->getAvatar()->pictureName(), "game/State_02.png");
}

TEST_F(PlayerUITest, TheInformationLayoutHoldsEveryWidgetThePopupLooksUp) {
    Node* root = hostkit::LayoutLoader::load(GPokerPlayerInfoLayer::kLayout);
    ASSERT_NE(root, nullptr);
    Node* base = root->childByName("base");
    // A cast of a null pointer gives null, so this form catches a missing widget as well as one of
    // the wrong class. ASSERT is used where the next lookup goes through the result, EXPECT at the
    // ends of the tree.
    ASSERT_NE(dynamic_cast<hostkit::Panel*>(base), nullptr);
    Node* card = base->childByName("tongyong");
    ASSERT_NE(dynamic_cast<hostkit::Image*>(card), nullptr);
    // Both holders have a child with the same name, "Text", so the holder must be found first and
    // the text looked up below it.
    for (const char* field : {"uid", "ip"}) {
        Node* holder = card->childByName(field);
        ASSERT_NE(dynamic_cast<hostkit::Image*>(holder), nullptr) << field;
        EXPECT_NE(dynamic_cast<hostkit::Text*>(holder->childByName("Text")), nullptr) << field;
    }
    Node* player = card->childByName("wanjia1");
    ASSERT_NE(dynamic_cast<hostkit::Panel*>(player), nullptr);
    EXPECT_NE(dynamic_cast<hostkit::Text*>(player->childByName("name")), nullptr);
    EXPECT_NE(dynamic_cast<hostkit::Image*>(player->childByName("touxiang")), nullptr);
    EXPECT_NE(dynamic_cast<hostkit::Button*>(card->childByName("guanbi")), nullptr);
    // Every picture it names is in the pack.
    EXPECT_FALSE(pictureOf(card).empty());
    EXPECT_FALSE(pictureOf(player->childByName("touxiang")).empty());
}

// A seat layout with only the frame and the name: everything else is skipped, nothing breaks,
// and without the avatar nothing opens the popup.
TEST_F(PlayerUITest, MissingWidgetsAreSkipped) {
    PlayerUI* widget = seat(seattest::kBareSeatLayout);
    ASSERT_NE(widget, nullptr);
    // In the full layout the frame has a handler; here it must have none, because the avatar is
    // missing.
    EXPECT_FALSE(dynamic_cast<hostkit::Widget*>(find("biankuang"))->hasTouchHandler());
    widget->ShowUserName("Bo");
    EXPECT_EQ(textOf(find("name")), "Bo");
    widget->ShowUserMoney(5);
    // Without a score label the 5 is not kept anywhere: the value still reads 0.
    EXPECT_EQ(widget->GetUserMoney(), 0);
    // From here to the voice sign most calls have no expectation of their own; getting through
    // them without a crash is the check.
    widget->ClearUserMoney();
    widget->ShowReady(true);
    widget->ShowState(2);
    widget->ShowState(0);
    widget->ShowMaster(true);
    EXPECT_EQ(pictureOf(find("biankuang")), "game/Avatarbox_1.png");
    widget->setOutlineShow(true);
    widget->ShowChatWord(2);
    widget->ShowChatWord(0);
    widget->ShowRecordAction();
    widget->HideRecordAction();
    widget->ShowHead("game/State_01.png");
    // The path is remembered even though there is no avatar widget to show the picture in.
    EXPECT_EQ(widget->getHeadPath(), "game/State_01.png");
    widget->changeComparePosition(0, true);
    EXPECT_FLOAT_EQ(layout_->position().x, 80);
    // Longer than the 2.1 seconds a chat bubble lasts, so anything the calls above may have left
    // running gets its turn as well.
    driver_.advance(3);

    // Without any layout at all.
    PlayerUI* alone = PlayerUI::create("acc3");
    ASSERT_NE(alone, nullptr);
    // Loading with null is accepted, and the calls that follow must cope with having neither
    // widgets nor a layout.
    alone->LoadComponet(nullptr);
    alone->ShowReady(true);
    alone->ShowChatWord(1);
    alone->setVisible(false);
    alone->setPosionOk(hostkit::Point(1, 1));
    alone->HeadClick(nullptr, hostkit::TouchPhase::Ended);
    // The widget's own visibility still changes although there is no layout to pass it on to.
    EXPECT_FALSE(alone->isVisible());
}

} // namespace
