// The table panel alone on a running scene: the room's texts, the horse card as owner and
// player (with and without a cached resume answer), the round counter's bus events, the network
// icon and the battery bar on their 5 s timer, and the hosted table screen.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CommonUIFile/GameLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/UIEventName.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "lobby/LobbyScene.h"
#include "lobby/Managers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The panel is created without arguments, so what it shows comes from state it finds by itself:
// the configuration, the player, the room logic and the static device values. The fixture fills
// these before a test calls open().
class GameLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        // A fatal failure in SetUp makes gtest skip the test body, so no panel is opened without
        // its scripts.
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        player_.setAccount("ann");
        player_.setRoomNumber("204711");
        player_.setRoundALL(20);
        RoomLogic::getSingletonPtr()->setGameMode(4);
        // These are static and outlive a test; -1 stands for no report yet, so a panel starts
        // without a network icon unless the test sets a state.
        GetInfoAPI::m_netstate = -1;
        GetInfoAPI::m_battery = -1;
    }
    void TearDown() override {
        GetInfoAPI::m_netstate = -1;
        GetInfoAPI::m_battery = -1;
        db_.setDialogRoot(nullptr);
    }

    // Passes a failed creation on as null for the caller's ASSERT. A created panel goes into the
    // running scene, where the frames of driver_ drive its timer.
    GameLayer* open() {
        GameLayer* layer = hostkit::create<GameLayer>();
        if (layer != nullptr)
            scene_->add(layer);
        return layer;
    }
    static std::string textOf(hostkit::Node* layer, const char* name) {
        auto* t = dynamic_cast<hostkit::Text*>(layer->findByName(name));
        return t ? t->text() : "<none>";
    }
    // Lists only the direct Label children of the root, in child order, with the position cut to
    // whole numbers, as in "4人 110,100".
    static std::vector<std::string> labels(GameLayer* layer) {
        std::vector<std::string> out;
        for (hostkit::Node* child : layer->getRoot()->children())
            if (auto* label = dynamic_cast<hostkit::Label*>(child))
                out.push_back(label->text() + " " + std::to_string(int(label->position().x)) + "," +
                              std::to_string(int(label->position().y)));
        return out;
    }
    // Null as long as the panel has made no icon.
    static hostkit::Sprite* netIcon(GameLayer* layer) {
        return dynamic_cast<hostkit::Sprite*>(
            layer->getRoot()->childByName(GameLayer::kNetStatusName));
    }

    // Declared first and so destroyed last, after the configuration, player and database objects
    // below.
    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
    CCConfig config_;
    cPlayer player_;
    DBConfig db_;
};

TEST_F(GameLayerTest, ShowsTheRoomNumberTableSizeAndRounds) {
    GameLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getPanel(), nullptr);
    EXPECT_EQ(textOf(layer, "hao"), "204711");
    // The round counter stays hidden until a table event gives it a number.
    EXPECT_FALSE(layer->getPanel()->findByName("jushu")->isVisible());
    // The game mode 4 and the 20 rounds from SetUp appear here as "4人" and "20局".
    EXPECT_EQ(labels(layer), (std::vector<std::string>{"模式: 40,100", "4人 110,100", "局数: 40,60",
                                                       "20局 110,60"}));
    for (hostkit::Node* child : layer->getRoot()->children())
        if (auto* label = dynamic_cast<hostkit::Label*>(child)) {
            EXPECT_EQ(label->fontFile(), "fnt/1000.TTF");
            EXPECT_EQ(label->fontSize(), 26);
        }
    // The thirteen-card table screen is bound to "GPoker".
    EXPECT_NE(dynamic_cast<GPoker::GameTableUI*>(layer->childByName(GameLayer::kTableName)),
              nullptr);
    EXPECT_EQ(GameLayer::convertToChinese("马牌:"), "马牌:");
}

// One row gives both possible sources of the horse card, the configuration and the own seat
// record, and what the panel must make of them.
struct HorseCase {
    const char* title;
    bool owner;
    bool resumed;
    int switchCopy, suitCopy, pointCopy; // what the create dialog left in the configuration
    int select, suit, point;             // the own seat record's horse card
    const char* text;                    // "mapai"
    const char* picture;                 // "pai", "" when hidden
    const char* stored;                  // the player's horse-card picture name
};

// The owner's card comes from the configuration as long as no resume answer is cached; after a
// resume, and for a player, the seat record counts. In the third row the configuration says suit
// 4, point 10, but the seat's 3 and 10 win and give H10.png.
TEST_F(GameLayerTest, HorseCardOfOwnerAndPlayer) {
    // Suit 260 is 256 + 4: cut to one byte it would become the valid suit 4 and show S10.png
    // instead of no card.
    const std::vector<HorseCase> cases = {
        {"owner, from the create choice", true, false, 1, 4, 10, 0, 0, 0, "马牌:", "card/S10.png",
         "S10.png"},
        {"owner, horse card off", true, false, 0, 4, 10, 0, 0, 0, "", "", ""},
        {"owner after a resume reads the seat", true, true, 1, 4, 10, 1, 3, 10,
         "马牌:", "card/H10.png", "H10.png"},
        {"owner after a resume, seat without horse", true, true, 1, 4, 10, 0, 0, 0, "", "", ""},
        {"player, SelectHorse 0", false, false, 1, 4, 10, 0, 0, 0, "", "", ""},
        {"player, seat's horse card", false, false, 0, 0, 0, 1, 4, 14, "马牌:", "card/S14.png",
         "S14.png"},
        // A horse card the configuration has no picture for shows as none.
        {"owner, unknown card", true, false, 1, 1, 2, 0, 0, 0, "", "", ""},
        {"player, unknown card", false, false, 0, 0, 0, 1, 2, 7, "", "", ""},
        {"player, card code out of range", false, false, 0, 0, 0, 1, 260, 10, "", "", ""},
    };
    for (const HorseCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Takes away the row before's seats, so that "ann" can be inserted as new with this row's
        // owner flag.
        player_.deleteSeats();
        // Rows without a horse card expect an empty name, so the panel has to clear an old one and
        // not just leave it.
        player_.setHorseCard("stale.png");
        ASSERT_EQ(player_.insertPlayer("ann", "Ann", "h", 0, 0, c.owner), 1);
        player_.getSeats()->setHorseInfo("ann", c.select, c.suit, c.point);
        // The answer is an empty object: what matters to these rows is whether one is cached, not
        // what it holds.
        config_.setResumeAnswer(c.resumed ? new sLevelManage() : nullptr);
        config_.setHorseSwitch(c.switchCopy);
        config_.setHorseSuit(c.suitCopy);
        config_.setHorsePoint(c.pointCopy);
        GameLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(textOf(layer, "mapai"), c.text);
        auto* pai = dynamic_cast<hostkit::Image*>(layer->findByName("pai"));
        ASSERT_NE(pai, nullptr);
        EXPECT_EQ(pai->isVisible(), *c.picture != '\0');
        // A hidden picture may carry any name, so the name is checked only when the row expects
        // one.
        if (*c.picture != '\0') {
            EXPECT_EQ(pai->pictureName(), c.picture);
        }
        EXPECT_EQ(player_.getHorseCard(), c.stored);
        layer->removeFromParent();
    }
    config_.setResumeAnswer(nullptr);
}

TEST_F(GameLayerTest, NoSeatRegistryShowsNoHorseCard) {
    // The configuration holds a complete card, suit 4 and point 10, but with no seats inserted it
    // must not be shown.
    config_.setHorseSwitch(1);
    config_.setHorseSuit(4);
    config_.setHorsePoint(10);
    GameLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "mapai"), "");
    EXPECT_FALSE(layer->findByName("pai")->isVisible());
    layer->removeFromParent();

    // The own record gone from the current table (its copy keeps it): none either.
    ASSERT_EQ(player_.insertPlayer("ann", "Ann", "h", 0, 0, false), 1);
    player_.getSeats()->setHorseInfo("ann", 1, 4, 14);
    ASSERT_TRUE(player_.getSeats()->outPlayer("ann"));
    // Makes sure the copy still has the record; otherwise the check below could not tell that the
    // panel reads the current table.
    ASSERT_NE(player_.getSeats()->getCopyTable()->getLevels("ann"), nullptr);
    player_.setHorseCard("stale.png");
    layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "mapai"), "");
    EXPECT_FALSE(layer->findByName("pai")->isVisible());
    EXPECT_EQ(player_.getHorseCard(), "");
}

TEST_F(GameLayerTest, RoundCounterFollowsTheTableEvents) {
    GameLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    hostkit::Node* counter = layer->findByName("jushu");
    auto* digits = dynamic_cast<hostkit::AtlasText*>(counter->findByName("shuzi"));
    ASSERT_NE(digits, nullptr);
    lobbytest::bus()->TriggerEvent(CHANGE_GAME_NUM_EVENT, hostkit::ValueMap{{"gameNum", 3}});
    EXPECT_EQ(digits->text(), "3");
    EXPECT_TRUE(counter->isVisible());
    // The reset hides the counter but leaves its digits; the next change sets 12 and shows it
    // again.
    lobbytest::bus()->TriggerEvent(RESET_GAME_NUM_EVENT, hostkit::ValueMap{{"gameNum", 3}});
    EXPECT_EQ(digits->text(), "3");
    EXPECT_FALSE(counter->isVisible());
    lobbytest::bus()->TriggerEvent(CHANGE_GAME_NUM_EVENT, hostkit::ValueMap{{"gameNum", 12}});
    EXPECT_EQ(digits->text(), "12");
    EXPECT_TRUE(counter->isVisible());

    // The listeners go with the panel.
    layer->removeFromParent();
    driver_.step();
    // Nothing is compared here: a listener still registered would run on a panel that has left the
    // scene.
    lobbytest::bus()->TriggerEvent(CHANGE_GAME_NUM_EVENT, hostkit::ValueMap{{"gameNum", 4}});
}

// States 0 and 1 share one picture, 2 and 3 have their own, and other values such as 7 or -1 make
// no icon.
TEST_F(GameLayerTest, NetworkIconByStateSwapsOneSprite) {
    struct Case {
        int state;
        const char* picture; // nullptr: no icon yet
    };
    // Each row starts a fresh panel with that state.
    const std::vector<Case> fresh = {{0, "game/net1.png"}, {1, "game/net1.png"},
                                     {2, "game/Wifi.png"}, {3, "game/net.png"},
                                     {7, nullptr},         {-1, nullptr}};
    for (const Case& c : fresh) {
        SCOPED_TRACE(c.state);
        // Set before open(), because the panel picks its first icon while it is being opened, with
        // no frame run in between.
        GetInfoAPI::m_netstate = c.state;
        GameLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        hostkit::Sprite* icon = netIcon(layer);
        if (c.picture == nullptr) {
            EXPECT_EQ(icon, nullptr);
        } else {
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->pictureName(), c.picture);
            EXPECT_EQ(icon->localZ(), 9999);
            EXPECT_EQ(icon->position(), hostkit::Point(128, 605));
        }
        layer->removeFromParent();
    }

    // Later changes reach the same sprite at the next refresh; an unknown state keeps it.
    GetInfoAPI::m_netstate = 2;
    GameLayer* layer = open();
    hostkit::Sprite* icon = netIcon(layer);
    ASSERT_NE(icon, nullptr);
    // State 7 follows 3 and must keep "game/net.png"; the change to 0 after it shows that the icon
    // still reacts.
    const std::vector<Case> changes = {
        {3, "game/net.png"}, {7, "game/net.png"}, {0, "game/net1.png"}, {2, "game/Wifi.png"}};
    for (const Case& c : changes) {
        SCOPED_TRACE(c.state);
        GetInfoAPI::m_netstate = c.state;
        // The network icon has no timer of its own; it is refreshed by the battery's.
        driver_.advance(GameLayer::kBatteryInterval);
        EXPECT_EQ(netIcon(layer), icon);
        EXPECT_EQ(icon->pictureName(), c.picture);
    }
    // childByName gives back a single node, so a second icon under the same name would show up
    // only in a count.
    size_t icons = 0;
    for (hostkit::Node* child : layer->getRoot()->children())
        icons += child->name() == GameLayer::kNetStatusName ? 1 : 0;
    EXPECT_EQ(icons, 1u);
}

TEST_F(GameLayerTest, BatteryRefreshesEveryFiveSecondsUntilThePanelLeaves) {
    // Set before open(), so the bar shows 80 at once and does not wait for the first refresh.
    GetInfoAPI::m_battery = 80;
    GameLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    hostkit::ProgressNode* bar = layer->getBatteryBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->percentage(), 80);
    EXPECT_EQ(bar->kind(), hostkit::ProgressNode::Kind::Bar);
    EXPECT_EQ(bar->midpoint(), hostkit::Point(0, 1));
    EXPECT_EQ(bar->barChangeRate(), hostkit::Point(1, 0));
    EXPECT_EQ(bar->position(), hostkit::Point(74, 605));
    EXPECT_EQ(bar->sprite()->pictureName(), "game/power02.png");
    // The frame is looked up among the root's children by its picture and position together.
    bool frame = false;
    for (hostkit::Node* child : layer->getRoot()->children())
        if (auto* s = dynamic_cast<hostkit::Sprite*>(child))
            frame |=
                s->pictureName() == "game/power01.png" && s->position() == hostkit::Point(75, 605);
    EXPECT_TRUE(frame);

    // A second call makes no second bar.
    layer->showBattery();
    EXPECT_EQ(layer->getBatteryBar(), bar);

    GetInfoAPI::m_battery = 40;
    // 4.9 s is just short of the first refresh; 0.2 s more makes 5.1 s and passes it. The 5.0 s
    // after that reach 10.1 s and so take in the second refresh at 10 s.
    driver_.advance(4.9);
    EXPECT_EQ(bar->percentage(), 80);
    driver_.advance(0.2);
    EXPECT_EQ(bar->percentage(), 40);
    GetInfoAPI::m_battery = 25;
    driver_.advance(5.0);
    EXPECT_EQ(bar->percentage(), 25);

    // Removed without cleanup: only its exit stops the timer.
    hostkit::RefPtr<GameLayer> keep(layer);
    layer->removeFromParent(false);
    EXPECT_FALSE(layer->isScheduled(GameLayer::kBatteryKey));
    GetInfoAPI::m_battery = 10;
    GetInfoAPI::m_netstate = 3;
    // Long enough for three refreshes, so a timer still running would set the bar to 10 and add an
    // icon for state 3.
    driver_.advance(15.0);
    EXPECT_EQ(bar->percentage(), 25);
    EXPECT_EQ(netIcon(layer), nullptr) << "no state was known while it ran";
}

// A bound table screen becomes the child "game" at z 0.
TEST_F(GameLayerTest, HostsTheTableScreenAsGame) {
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    hostkit::Node* made = nullptr;
    // The binding belongs to the shared RoomLogic, so the usual one is taken out before the test's
    // own creator goes in.
    logic->UnBindGame("GPoker");
    logic->BindGame("GPoker", [&made]() {
        made = hostkit::create<hostkit::Node>();
        return made;
    });
    GameLayer* layer = open();
    // The usual creator goes back right after open() and before the first ASSERT, which could
    // leave the test early and pass the test's binding, with its reference to a local, on to later
    // tests.
    logic->UnBindGame("GPoker");
    logic->BindGame("GPoker", &ObjGPoker::createTable);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(made, nullptr);
    // Compares the pointer itself: the hosted child must be the very node the bound creator made.
    EXPECT_EQ(layer->childByName(GameLayer::kTableName), made);
    EXPECT_EQ(made->localZ(), 0);
}

} // namespace
