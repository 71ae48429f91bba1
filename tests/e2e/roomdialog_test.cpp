// The create-room and join-room dialogs on the game scene against the stand-in servers, tapped
// the way a player taps them: the mode chooser, the rounds and their price, the horse card, the
// create request through the hall or straight to the only server of a type, the room entered
// (seats, index line, hall closed), the keypad's join from a second client by number, and the
// refusals: a wrong number, a full room, an unknown server prefix, what cannot be paid.

#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CreateRoomLayer.h"
#include "CommonUIFile/GameHorseSelect.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ModeSelectLayer.h"
#include "CommonUIFile/RoomEntry.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/AudioRecordUI.h"
#include "GameTable/GPoker/ChatLayer.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "localserver/Rules.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoadedGames.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;
using localserver::LocalServers;
using roomtest::LoadingEvents;
using roomtest::RecordingScene;

using e2etest::logic;

class RoomDialogE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override { start(localserver::ServerOptions{}); }
    void start(localserver::ServerOptions options, int cards = 10, int gold = 1000) {
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NO_FATAL_FAILURE(startServers(options));
        servers_->addAccount(e2etest::accountOf("ann", cards, gold));
        addAccounts({"bob", "cy"}, 10, 1000);
        logIn();
        // The home panel's answer to the chooser, until the panel itself is here.
        tokens_.push_back(bus().AddEventListener("HallEvent.NEWROOM", [this](hostkit::Value mode) {
            if (homePanel() != nullptr)
                return;
            if (chooser_ != nullptr)
                chooser_->removeFromParent();
            chooser_ = nullptr;
            create_ = hostkit::create<CreateRoomLayer>();
            create_->setRoomMode(mode.asInt());
            hall()->add(create_);
        }));
        enterGameScene();
        ASSERT_NE(hall(), nullptr);
    }
    void TearDown() override {
        for (const EventArg& t : tokens_)
            bus().RemoveEventListener(t.name, t.type, t.index);
        tokens_.clear();
        ServerFixture::TearDown();
    }
    static EventControllerDispatcher& bus() {
        return *Singleton<EventControllerDispatcher>::mSingleton;
    }
    // The test's servers and login again, with that many game servers.
    void restartWith(int gameServers) {
        TearDown();
        localserver::ServerOptions options;
        options.gameServers = gameServers;
        start(options);
    }

    // What the login chain leaves: the player store, the game-server table, the password.
    void logIn() {
        ASSERT_NO_FATAL_FAILURE(logInWithServerTable());
        player_.setPassword("pw-ann");
        player_.setHeadUrl("http://127.0.0.1/ann.png");
    }

    // "kaifang", the chooser, the mode's button: the create dialog.
    CreateRoomLayer* openCreate(int mode) {
        if (hostkit::Node* home = homePanel()) {
            tap(home, "kaifang");
            chooser_ = visibleChild<ModeSelectLayer>(home);
        } else {
            chooser_ = hostkit::create<ModeSelectLayer>();
            chooser_->setPurpose(ModeSelectLayer::kPurposeCreate);
            hall()->add(chooser_);
            driver_.step();
        }
        EXPECT_NE(chooser_, nullptr);
        if (chooser_ == nullptr)
            return nullptr;
        tap(chooser_, std::to_string(mode));
        driver_.step(30); // the opening animation
        if (hostkit::Node* home = homePanel()) {
            chooser_ = visibleChild<ModeSelectLayer>(home);
            create_ = visibleChild<CreateRoomLayer>(home);
        }
        return create_;
    }
    // "jiaru": the join dialog.
    JoinGameLayer* openJoin() {
        JoinGameLayer* join = nullptr;
        if (hostkit::Node* home = homePanel()) {
            tap(home, "jiaru");
            join = visibleChild<JoinGameLayer>(home);
        } else {
            join = JoinGameLayer::create();
            hall()->add(join);
        }
        driver_.step(30);
        return join;
    }
    void type(JoinGameLayer* join, const std::string& digits) {
        for (char d : digits)
            tap(join->getKeypad(), std::string(1, d));
    }
    std::string bitmapText(hostkit::Node* dialog, const char* name) {
        auto* t = dynamic_cast<hostkit::BitmapText*>(dialog->findByName(name));
        return t ? t->text() : "<none>";
    }
    static std::string tipTextOn(hostkit::Node* parent) {
        auto* tip =
            parent ? dynamic_cast<hostkit::Text*>(parent->childByName("Tag_TipText")) : nullptr;
        return tip ? tip->text() : "<none>";
    }
    // Cy's room on a game server from a raw client; its number.
    std::string rawRoom(servertest::RawClient& owner, const std::string& account, int server,
                        int roomMode, const std::string& horse = e2etest::kNoHorse) {
        EXPECT_TRUE(rawLogin(owner, account, server));
        servertest::Answer a;
        EXPECT_TRUE(e2etest::rawCreate(owner, e2etest::roomFields(10, roomMode, horse), a));
        return a.value("roomNumber");
    }

    cIndexManger index_;
    ModeSelectLayer* chooser_ = nullptr;
    CreateRoomLayer* create_ = nullptr;
    std::vector<EventArg> tokens_;
};

struct SizeCase {
    int mode;
    const char* rounds;
    int count;
    int cards; // the price shown
};

class CreateEachSize : public RoomDialogE2E, public ::testing::WithParamInterface<SizeCase> {};

// The chooser, the price of the round choice, the create request through the hall (two servers
// serve each type), the room entered: seats, table size, index line, hall closed. Then a second
// player joins it by its number.
TEST_P(CreateEachSize, CreateARoomAndEnterIt) {
    const SizeCase c = GetParam();
    LoadingEvents loading;
    CreateRoomLayer* dialog = openCreate(c.mode);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(chooser_, nullptr) << "the chooser goes when the dialog opens";
    EXPECT_EQ(dialog->getRoomMode(), c.mode);
    EXPECT_EQ(dialog->isHorseOn(), c.mode == 4);
    EXPECT_EQ(bitmapText(dialog, "fangka"), "1");
    EXPECT_EQ(bitmapText(dialog, "youxibi"), "100");
    tap(dialog, c.rounds);
    EXPECT_EQ(bitmapText(dialog, "fangka"), std::to_string(c.cards));
    EXPECT_EQ(bitmapText(dialog, "youxibi"), std::to_string(c.cards * 100));
    EXPECT_EQ(logic().getSelect(), c.cards - 1);

    tap(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; })) << "the hall closes";
    EXPECT_EQ(loading.seen, (std::vector<std::string>{"HallEvent.CREATE.LOADING"}));
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 1u);
    const std::string room = player_.getRoomNumber();
    ASSERT_EQ(room.size(), 6u);
    const auto made = servers_->room(room);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->rounds, c.count);
    EXPECT_EQ(made->mode, c.mode);
    EXPECT_EQ(logic().getGameMode(), c.mode);
    EXPECT_EQ(logic().getRequestedRoomNumber(), room);
    EXPECT_EQ(player_.getRoundALL(), c.count);
    ASSERT_NE(player_.getSeats(), nullptr);
    EXPECT_EQ(player_.getSeats()->getSeatNum("ann"), 0);
    EXPECT_EQ(player_.getSeats()->getMaster(), "Nick-ann");
    EXPECT_TRUE(driver_.folder().has("ann." + std::to_string(c.mode) + "-" + room + "#1.db"))
        << "a new record in the index";
    EXPECT_TRUE(driver_.folder().has("ann.GameIndexData.db"));

    // Bob joins it by its number from his own client.
    servertest::RawClient bob;
    const int server = room.substr(1, 1) == "0" ? 0 : 1;
    ASSERT_TRUE(rawLogin(bob, "bob", server));
    servertest::Answer a;
    ASSERT_TRUE(e2etest::rawJoin(bob, room, c.mode - 1, a));
    EXPECT_EQ(a.value("ann", "SeatNum"), "0");
    EXPECT_EQ(servers_->room(room)->seats.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(TableSizes, CreateEachSize,
                         ::testing::Values(SizeCase{2, "10", 10, 1}, SizeCase{3, "20", 20, 2},
                                           SizeCase{4, "30", 30, 3}));

// The only server of a type is connected straight away: no question to the hall.
TEST_F(RoomDialogE2E, TheOnlyServerOfATypeIsConnectedWithoutAskingTheHall) {
    restartWith(1);
    CreateRoomLayer* dialog = openCreate(3);
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; }));
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 0u);
    EXPECT_EQ(servers_->receivedCount(0, MSG_CREATE_ROOM), 1u);
    ASSERT_NE(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config_.getCurrentGameSrv()->getStrValue("GameType"), "G13_Corvell_2");
    EXPECT_EQ(servers_->room(player_.getRoomNumber())->mode, 3);
}

// The price against what the player holds: room cards, or gold for each missing card.
TEST_F(RoomDialogE2E, ThePriceShownAgainstTheRoomCardsHeld) {
    struct Case {
        const char* rounds; // 1, 2 or 3 cards, 100 gold each
        int cards;
        int gold;
        bool pays;
    };
    const std::vector<Case> cases = {
        {"30", 3, 0, true},    {"30", 2, 0, false},  {"30", 0, 300, true},
        {"30", 0, 299, false}, {"20", 1, 100, true}, {"10", 0, 99, false},
    };
    // An affordable request goes no further than the hall's address question.
    Hook hold;
    hold.action = HookAction::Withhold;
    servers_->setHook(kLoginServer, MSG_CREATE_SERVER, hold);
    CreateRoomLayer* dialog = openCreate(2);
    ASSERT_NE(dialog, nullptr);
    Levels* user = player_.getLevel("userdb", "userdb");
    ASSERT_NE(user, nullptr);
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rounds) + " with " + std::to_string(c.cards) + " cards, " +
                     std::to_string(c.gold) + " gold");
        user->changeIntValue("Card", c.cards);
        user->changeIntValue("Gold", c.gold);
        tap(dialog, c.rounds);
        LoadingEvents loading;
        tap(dialog, "queding");
        if (c.pays) {
            ++asked;
            EXPECT_TRUE(servers_->awaitReceived(kLoginServer, MSG_CREATE_SERVER, asked));
            EXPECT_EQ(loading.seen, (std::vector<std::string>{"HallEvent.CREATE.LOADING"}));
            EXPECT_EQ(promptText(), "<none>");
            // The answer never comes: the overlay goes as the room logic's wait would take it.
            RoomEntry::raise("HallEvent.REMOVE.LOADING");
        } else {
            EXPECT_EQ(promptText(), text("NO_9"));
            EXPECT_TRUE(loading.seen.empty());
            if (auto* p = dynamic_cast<GamePromptLayer*>(
                    driver_.scene()->childByTag(GamePromptLayer::kPromptTag)))
                p->removeFromParent();
        }
    }
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), asked);
}

// The horse option: off for two and three seats, on for four; the picker's choice reaches the
// room logic, the picture and the create request.
TEST_F(RoomDialogE2E, TheHorseCardIsPickedAndSent) {
    CreateRoomLayer* two = openCreate(2);
    ASSERT_NE(two, nullptr);
    tap(two, "Image_9");
    EXPECT_EQ(two->getHorsePicker(), nullptr) << "the option is off";
    two->removeFromParent();

    restartWith(1);
    CreateRoomLayer* dialog = openCreate(4);
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "Image_9");
    GameHorseSelect* picker = dialog->getHorsePicker();
    ASSERT_NE(picker, nullptr);
    driver_.step();
    tap(picker, "pai3");
    EXPECT_EQ(logic().getHorseSelect(), 2);
    EXPECT_EQ(logic().GetHorseSuit(), 4);
    EXPECT_EQ(logic().getHorsePoint(), 14);
    tap(picker, "pai3");
    EXPECT_TRUE(picker->getBox(2)->isSelected()) << "a ticked card stays ticked";
    EXPECT_FALSE(picker->getBox(0)->isSelected());
    tap(picker, "Button_3");
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(dialog->getHorsePicture()->pictureName(), "card/S14.png");

    tap(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; }));
    Levels sent;
    for (const auto& r : servers_->received())
        if (r.packet.id == MSG_CREATE_ROOM)
            sent.setBuffer(r.packet.body.c_str(), BUFFER_TEXT);
    EXPECT_EQ(sent.getIntValue("SelectHorse"), 1);
    EXPECT_EQ(sent.getIntValue("HorseSuit"), 4);
    EXPECT_EQ(sent.getIntValue("HorsePoint"), 14);
    EXPECT_EQ(sent.getIntValue("RoomMode"), 3);
}

// Bob's client creates; the player joins by typing the number on the keypad.
TEST_F(RoomDialogE2E, JoinARoomByItsNumber) {
    servertest::RawClient cy;
    const std::string room = rawRoom(cy, "cy", 1, 2);
    JoinGameLayer* join = openJoin();
    LoadingEvents loading;
    type(join, room.substr(0, 5));
    EXPECT_EQ(digitsShown(join), room.substr(0, 5) + "_");
    EXPECT_EQ(servers_->receivedCount(1, MSG_LOGIN), 1u) << "only cy's: five digits send nothing";
    tap(join->getKeypad(), "shanchu");
    EXPECT_EQ(join->getTyped(), room.substr(0, 4));
    type(join, room.substr(4));
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; }));
    EXPECT_EQ(loading.seen,
              (std::vector<std::string>{"HallEvent.CREATE.LOADING", "HallEvent.CREATE.LOADING",
                                        "HallEvent.REMOVE.LOADING"}));
    EXPECT_EQ(player_.getRoomNumber(), room);
    EXPECT_EQ(logic().getGameMode(), 3);
    ASSERT_NE(player_.getSeats(), nullptr);
    EXPECT_EQ(player_.getSeats()->getMaster(), "Nick-cy");
    EXPECT_EQ(player_.getSeats()->getSeatNum("ann"), 1);
    EXPECT_EQ(servers_->room(room)->seats.size(), 2u);
    EXPECT_TRUE(driver_.folder().has("ann.3-" + room + "#1.db"));
}

// The refusals of the join road on the keypad.
TEST_F(RoomDialogE2E, AWrongNumberAFullRoomAndAnUnknownPrefix) {
    // A full two-seat room: cy and bob.
    servertest::RawClient cy;
    const std::string full = rawRoom(cy, "cy", 0, 1);
    servertest::RawClient bob;
    ASSERT_TRUE(rawLogin(bob, "bob", 0));
    servertest::Answer a;
    ASSERT_TRUE(e2etest::rawJoin(bob, full, 1, a));

    JoinGameLayer* join = openJoin();
    struct Case {
        std::string number;
        std::string toast;
        size_t joins; // join requests game server 0 got from the player so far
    };
    std::string wrong = full.substr(0, 2) + (full.substr(2) == "9999" ? "9998" : "9999");
    const std::vector<Case> cases = {
        {"990000", text("NO_3"), 0}, // no server has the prefix: nothing is sent
        {wrong, text("Error_4"), 1}, // a server of the prefix, no such room
        {full, text("Error_5"), 2},  // the table is full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        LoadingEvents loading;
        type(join, c.number);
        ASSERT_TRUE(driver_.pumpUntil([&] { return tipTextOn(join->getKeypad()) == c.toast; }));
        EXPECT_EQ(join->getTyped(), "") << "a refusal clears the digits";
        EXPECT_EQ(digitsShown(join), "______");
        auto* tip = join->getKeypad()->childByName("Tag_TipText");
        EXPECT_EQ(tip->position().x, join->getKeypad()->findByName("tishi")->position().x);
        EXPECT_EQ(servers_->receivedCount(0, MSG_JOIN_ROOM), 1u + c.joins) << "bob's and ours";
        if (!loading.seen.empty()) {
            EXPECT_EQ(loading.seen.back(), "HallEvent.REMOVE.LOADING");
        }
        EXPECT_NE(hall(), nullptr);
    }
    EXPECT_TRUE(player_.getSeats() == nullptr || player_.getSeats()->getSeatNum("ann") < 0);
}

// Typed text that is not all digits, and a refusal while the dialog is hidden.
TEST_F(RoomDialogE2E, ANumberWithOtherCharactersAndAHiddenDialog) {
    JoinGameLayer* join = openJoin();
    join->EnterRoom("12a456", "");
    auto* tip = join->childByName("Tag_commontip");
    EXPECT_NE(tip, nullptr) << "the NO_2 toast";
    EXPECT_EQ(servers_->receivedCount(0, MSG_LOGIN) + servers_->receivedCount(1, MSG_LOGIN), 0u);

    type(join, "10");
    join->ShowWindow(false);
    join->JoinGameRoomError(MSG_JOIN_ROOM_NOT_FOUND);
    EXPECT_EQ(tipTextOn(driver_.scene()), text("Error_4"));
    EXPECT_EQ(join->getTyped(), "10") << "a hidden dialog keeps the digits";
}

// What the servers refuse reaches the player as the dialog's toast, and the overlay goes.
TEST_F(RoomDialogE2E, TheCreateRefusalsShowTheirToasts) {
    struct Case {
        int server;
        int hooked;
        int answer;
        const char* key;
    };
    const std::vector<Case> cases = {
        {kLoginServer, MSG_CREATE_SERVER, MSG_CREATE_SERVER_NONE, "NO_4"},
        {0, MSG_CREATE_ROOM, MSG_CREATE_ROOM_REFUSED, "NO_7"},
        // Connected to a server of the type by now: straight to the create request.
        {0, MSG_CREATE_ROOM, MSG_CREATE_ROOM_BUSY, "NO_4"},
        {0, MSG_CREATE_ROOM, MSG_CREATE_ROOM_NO_CARDS, "NO_9"},
    };
    CreateRoomLayer* dialog = openCreate(2);
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        servers_->clearHooks();
        Hook hook;
        hook.action = HookAction::Replace;
        hook.replies = {localserver::Packet{"ann", c.answer, localserver::kNoBody, ""}};
        servers_->setHook(c.server, c.hooked, hook);
        if (c.server == 0)
            servers_->setHook(1, c.hooked, hook);
        dialog->getTipParent()->removeByName("Tag_TipLayout");
        LoadingEvents loading;
        tap(dialog, "queding");
        ASSERT_TRUE(
            driver_.pumpUntil([&] { return toastOn(dialog->getTipParent()) == text(c.key); }));
        EXPECT_EQ(loading.seen, (std::vector<std::string>{"HallEvent.CREATE.LOADING",
                                                          "HallEvent.REMOVE.LOADING"}));
        EXPECT_NE(hall(), nullptr);
    }
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 2u)
        << "the second ask finds no server of the type connected yet";
}

// The game server refuses the login for good: the login scene.
TEST_F(RoomDialogE2E, AGameServerThatLogsThePlayerOutLeadsToTheLoginScene) {
    Hook hook;
    hook.action = HookAction::Replace;
    hook.replies = {localserver::Packet{"ann", MSG_LOGIN_REFUSED_QUIT, localserver::kNoBody, ""}};
    servers_->setHook(0, MSG_LOGIN, hook);
    servers_->setHook(1, MSG_LOGIN, hook);
    CreateRoomLayer* dialog = openCreate(3);
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return login_ != nullptr && driver_.scene() == login_; }));
    EXPECT_TRUE(config_.isRequestedClose());
}

// What stops before anything is sent, and a server that cannot be reached.
TEST_F(RoomDialogE2E, NoServerOfTheTypeOrOneThatCannotBeReached) {
    CreateRoomLayer* dialog = openCreate(4);
    ASSERT_NE(dialog, nullptr);
    {
        // A table without the type: nothing is sent and nothing is shown.
        auto* table = new sLevelManage();
        table->insertCopy("G13_Corvell_1",
                          config_.getAllGameSrvIPData()->getLevels("G13_Corvell_1"));
        config_.setAllGameSrvIPData(table);
        LoadingEvents loading;
        tap(dialog, "queding");
        driver_.step(5);
        EXPECT_TRUE(loading.seen.empty());
        EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 0u);
        EXPECT_EQ(toastOn(dialog->getTipParent()), "<none>");
    }
    {
        // The only server of the type is gone: the overlay comes down, no current server.
        auto* table = new sLevelManage();
        auto* four = new LevelManage();
        auto* entry = new Levels();
        entry->insert("IPv4", "127.0.0.1");
        entry->insert("PORT", 1); // nothing listens there
        entry->insert("GameType", "G13_Corvell_3");
        entry->insert("GameRoom", "300001");
        four->insert("30", entry);
        table->insert("G13_Corvell_3", four);
        config_.setAllGameSrvIPData(table);
        LoadingEvents loading;
        tap(dialog, "queding");
        EXPECT_EQ(loading.seen, (std::vector<std::string>{"HallEvent.CREATE.LOADING",
                                                          "HallEvent.REMOVE.LOADING"}));
        EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
        EXPECT_NE(hall(), nullptr);
    }
}

// A create answer whose room number is not all digits would name files: a corrupt answer, the
// overlay comes down and the login scene follows; nothing is entered or written.
TEST_F(RoomDialogE2E, ARoomNumberThatIsNotAllDigitsIsRefused) {
    Hook hook;
    hook.action = HookAction::Replace;
    hook.replies = {localserver::Packet{"ann", MSG_CREATE_ROOM_OK, localserver::kFieldsBody,
                                        "roomNumber,..x..,SeatNum,0"}};
    servers_->setHook(0, MSG_CREATE_ROOM, hook);
    servers_->setHook(1, MSG_CREATE_ROOM, hook);
    CreateRoomLayer* dialog = openCreate(2);
    ASSERT_NE(dialog, nullptr);
    LoadingEvents loading;
    tap(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return loading.seen.size() == 2; }));
    EXPECT_EQ(loading.seen.back(), "HallEvent.REMOVE.LOADING");
    ASSERT_TRUE(driver_.pumpUntil([&] { return login_ != nullptr && driver_.scene() == login_; }));
    EXPECT_EQ(player_.getSeats(), nullptr);
    EXPECT_FALSE(driver_.folder().has("ann.GameIndexData.db"));
    // The dialogs' own entry refuses it too.
    Levels bad;
    bad.insert("roomNumber", "../x");
    bad.insert("SeatNum", 0);
    EXPECT_FALSE(RoomEntry::enterCreatedRoom(&bad));
    EXPECT_EQ(player_.getSeats(), nullptr);
}

// A number with a leading zero is looked up by its decimal value's first two digits.
TEST_F(RoomDialogE2E, ALeadingZeroIsLookedUpWithoutIt) {
    restartWith(3); // server 2 serves two-seat rooms "12...."
    JoinGameLayer* join = openJoin();
    type(join, "012345");
    ASSERT_TRUE(driver_.pumpUntil([&] { return tipTextOn(join->getKeypad()) == text("Error_4"); }));
    EXPECT_EQ(servers_->receivedCount(2, MSG_JOIN_ROOM), 1u);
    EXPECT_EQ(logic().getCurSelMode(), 2);
}

// The index line of a room the player returns to continues its record; past the first round
// the owner's name becomes the record's master.
TEST_F(RoomDialogE2E, AResumedRoomContinuesItsRecord) {
    servertest::RawClient cy;
    const std::string room = rawRoom(cy, "cy", 0, 1);
    JoinGameLayer* join = openJoin();
    type(join, room);
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; }));
    const std::string index = std::string("ann.GameIndexData.db");
    auto master = [&] {
        LevelManage m;
        if (!m.loadScript2(index, true) || m.getLevels("2") == nullptr)
            return std::string("<unreadable>");
        return m.getLevels("2")->getStrValue("GameMaster1");
    };
    EXPECT_EQ(master(), "NULL");
    for (int round : {1, 3}) {
        auto* answer = new sLevelManage();
        auto* state = new LevelManage();
        auto* game = new Levels();
        game->insert("RoundIndex", round);
        state->insert("GameState", game);
        answer->insert("RoomGameState", state);
        config_.setResumeAnswer(answer);
        RoomEntry::saveIndexLine();
        EXPECT_EQ(master(), round == 1 ? "NULL" : "Nick-cy") << round;
    }
    EXPECT_FALSE(driver_.folder().has("ann.2-" + room + "#2.db")) << "no second record";
}

// --- the table panel of the room entered ---

// What a player reads on the table panel: room number, the room's texts, the horse card, the
// battery level and the network icon.
struct PanelView {
    std::string room;
    std::vector<std::string> texts;
    std::string horseTitle;
    std::string horsePicture; // "" while hidden
    float battery = -1;
    std::string network; // "" without an icon
};

// The own hand arranged and sent as the servers' bots arrange theirs.
void arrangeAsTheBots(GPoker::GameTableLogic* controller) {
    std::vector<localserver::Card> hand;
    for (const POKEREX& c : controller->ownHand())
        hand.push_back(localserver::Card{c.point, c.suit});
    const std::vector<localserver::Card> rows = localserver::botArrangement(hand, 0);
    auto cardsOf = [&](size_t first, size_t count) {
        std::vector<POKER> out;
        for (size_t i = first; i < first + count; ++i)
            out.push_back(
                POKER(static_cast<int8_t>(rows[i].suit), static_cast<int8_t>(rows[i].point)));
        return out;
    };
    controller->SendOpenCards(cardsOf(0, 3), cardsOf(3, 5), cardsOf(8, 5), 0);
}

PanelView viewOf(GameLayer* panel) {
    PanelView v;
    auto* hao = dynamic_cast<hostkit::Text*>(panel->findByName("hao"));
    v.room = hao ? hao->text() : "<none>";
    for (hostkit::Node* child : panel->getRoot()->children())
        if (auto* label = dynamic_cast<hostkit::Label*>(child))
            v.texts.push_back(label->text());
    auto* title = dynamic_cast<hostkit::Text*>(panel->findByName("mapai"));
    v.horseTitle = title ? title->text() : "<none>";
    auto* card = dynamic_cast<hostkit::Image*>(panel->findByName("pai"));
    v.horsePicture = card && card->isVisible() ? card->pictureName() : "";
    v.battery = panel->getBatteryBar() ? panel->getBatteryBar()->percentage() : -1;
    auto* net =
        dynamic_cast<hostkit::Sprite*>(panel->getRoot()->childByName(GameLayer::kNetStatusName));
    v.network = net ? net->pictureName() : "";
    return v;
}

// Java's device reports, as the activity sends them.
void reportDevice(int netState, int battery) {
    Java_org_hostkit_cpp_CommonNative_setNetworkState(nullptr, nullptr, netState);
    Java_org_hostkit_cpp_CommonNative_setBatteryChanged(nullptr, nullptr, battery);
}

class TablePanelE2E : public RoomDialogE2E {
protected:
    void SetUp() override {
        hktest::bindGamesAsLoaded();
        RoomDialogE2E::SetUp();
    }
    void TearDown() override {
        reportDevice(-1, -1);
        RoomDialogE2E::TearDown();
    }
    // The table panel once the hall has closed for it and the scene's ping after it is
    // answered (the manual clock stands still until then, so the answer is green).
    GameLayer* enteredPanel() {
        EXPECT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; })) << "the hall closes";
        GameLayer* panel = game() ? game()->getGameLayer() : nullptr;
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr)
            return nullptr;
        EXPECT_EQ(game()->childByTag(GameScene::kTableTag), static_cast<hostkit::Node*>(panel));
        EXPECT_TRUE(driver_.pumpUntil([&] { return !game()->isScheduled(GameScene::kWaitKey); }));
        return panel;
    }
    // Cy's three-seat room on server 1 (`room` gets its number), joined by its number on the
    // keypad: the entered panel.
    GameLayer* joinCysRoom(servertest::RawClient& cy, const std::string& horse = e2etest::kNoHorse,
                           std::string* room = nullptr) {
        const std::string number = rawRoom(cy, "cy", 1, 2, horse);
        if (room != nullptr)
            *room = number;
        JoinGameLayer* join = openJoin();
        type(join, number);
        return enteredPanel();
    }
    static GPoker::GameTableUI* tableOf(GameLayer* panel) {
        return dynamic_cast<GPoker::GameTableUI*>(panel->childByName(GameLayer::kTableName));
    }
};

// The owner creates a four-seat room of 20 rounds with the ace of spades as horse card.
TEST_F(TablePanelE2E, TheCreatedRoomsPanelShowsNumberModeRoundsHorseCardBatteryAndNetwork) {
    reportDevice(2, 64);
    CreateRoomLayer* dialog = openCreate(4);
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "20");
    tap(dialog, "Image_9");
    GameHorseSelect* picker = dialog->getHorsePicker();
    ASSERT_NE(picker, nullptr);
    driver_.step();
    tap(picker, "pai3");
    tap(picker, "Button_3");
    tap(dialog, "queding");
    GameLayer* panel = enteredPanel();
    ASSERT_NE(panel, nullptr);
    hostkit::RefPtr<GameLayer> keep(panel);

    PanelView v = viewOf(panel);
    EXPECT_EQ(v.room, player_.getRoomNumber());
    EXPECT_EQ(v.room.size(), 6u);
    EXPECT_EQ(v.texts, (std::vector<std::string>{"模式:", "4人", "局数:", "20局"}));
    EXPECT_EQ(v.horseTitle, "马牌:");
    EXPECT_EQ(v.horsePicture, "card/S14.png");
    EXPECT_EQ(player_.getHorseCard(), "S14.png");
    EXPECT_EQ(v.battery, 64);
    EXPECT_EQ(v.network, "game/Wifi.png");
    EXPECT_FALSE(panel->findByName("jushu")->isVisible());
    EXPECT_NE(tableOf(panel), nullptr);

    // The device changes; the panel follows at its next 5 s refresh.
    reportDevice(3, 30);
    driver_.advance(GameLayer::kBatteryInterval);
    v = viewOf(panel);
    EXPECT_EQ(v.battery, 30);
    EXPECT_EQ(v.network, "game/net.png");

    // Back to the hall: the panel goes and refreshes no more.
    game()->ReturnToHall();
    EXPECT_EQ(game()->getGameLayer(), nullptr);
    EXPECT_EQ(game()->childByTag(GameScene::kTableTag), nullptr);
    EXPECT_FALSE(panel->isRunning());
    reportDevice(2, 90);
    driver_.advance(GameLayer::kBatteryInterval);
    EXPECT_EQ(viewOf(panel).battery, 30);
}

// A player joins cy's three-seat room of 10 rounds, whose horse card is the ten of hearts.
TEST_F(TablePanelE2E, TheJoinedRoomsPanelTakesTheHorseCardFromTheSeat) {
    reportDevice(0, 100);
    servertest::RawClient cy;
    std::string room;
    GameLayer* panel = joinCysRoom(cy, "SelectHorse,1,HorseSuit,3,HorsePoint,10", &room);
    ASSERT_NE(panel, nullptr);
    const PanelView v = viewOf(panel);
    EXPECT_EQ(v.room, room);
    EXPECT_EQ(v.texts, (std::vector<std::string>{"模式:", "3人", "局数:", "10局"}));
    EXPECT_EQ(v.horseTitle, "马牌:");
    EXPECT_EQ(v.horsePicture, "card/H10.png");
    EXPECT_EQ(player_.getHorseCard(), "H10.png");
    EXPECT_EQ(v.battery, 100);
    EXPECT_EQ(v.network, "game/net1.png");
}

// Without a horse card in the room the panel shows none.
TEST_F(TablePanelE2E, ARoomWithoutHorseCardShowsNone) {
    servertest::RawClient cy;
    player_.setHorseCard("S14.png"); // left by an earlier room
    GameLayer* panel = joinCysRoom(cy);
    ASSERT_NE(panel, nullptr);
    const PanelView v = viewOf(panel);
    EXPECT_EQ(v.texts, (std::vector<std::string>{"模式:", "3人", "局数:", "10局"}));
    EXPECT_EQ(v.horseTitle, "");
    EXPECT_EQ(v.horsePicture, "");
    EXPECT_EQ(player_.getHorseCard(), "");
    EXPECT_EQ(v.network, "") << "no network state reported yet";
}

// The ten rounds of a two-seat room against a bot through the table screen: each deal, the own
// arrangement, the showdown row by row on the manual clock and the round result, whose continue
// starts the next round; after the last one the final result, its screenshot written and
// shared, and leaving back to the hall.
TEST_F(TablePanelE2E, TenRoundsThroughTheShowdownAndTheRoundResultToTheFinalResult) {
    config_.setPingSuspended(true);
    // The screenshot is of the visible area, which needs the game's design resolution.
    hktest::useGameScreen();
    CreateRoomLayer* dialog = openCreate(2);
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "queding");
    GameLayer* panel = enteredPanel();
    ASSERT_NE(panel, nullptr);
    hostkit::RefPtr<GameLayer> keep(panel);
    auto* table = tableOf(panel);
    ASSERT_NE(table, nullptr);
    GPoker::GameTableLogic* controller = table->getController();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(servers_->addBots(player_.getRoomNumber()), 1);
    ASSERT_EQ(config_.Sends(MSG_READY, "ann"), 1);

    constexpr int kRounds = 10;
    EXPECT_EQ(player_.getRoundALL(), kRounds);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver_.pumpUntil([&] {
            return controller->ownHand().size() == 13u && controller->getGameNum() == round;
        }));
        EXPECT_EQ(table->getShowdown(), nullptr) << "the last showdown went with the new round";
        arrangeAsTheBots(controller);
        ASSERT_TRUE(driver_.pumpUntil([&] { return table->getShowdown() != nullptr; }));
        hostkit::RefPtr<GPoker::CompareUI> showdown(table->getShowdown());
        EXPECT_EQ(showdown->localZ(), GPoker::CompareUI::kZOrder);
        // The own panel (view seat 0) turns its rows over 3 s apart.
        auto shown = [&](const char* row) {
            hostkit::Node* layout = showdown->getBase()->childByName("wanjia1")->childByName(row);
            int n = 0;
            for (hostkit::Node* child : layout->children()) {
                if (dynamic_cast<hostkit::Image*>(child) != nullptr && child->isVisible())
                    ++n;
            }
            return n;
        };
        driver_.step();
        EXPECT_TRUE(table->getIsOnCompare());
        EXPECT_EQ(shown("toudao"), 3);
        EXPECT_EQ(shown("zhongdao"), 0);
        driver_.advance(3);
        EXPECT_EQ(shown("zhongdao"), 5);
        EXPECT_EQ(shown("weidao"), 0);
        driver_.advance(3);
        EXPECT_EQ(shown("weidao"), 5);
        // The opposite place shows the other half of the undealt deck.
        EXPECT_TRUE(showdown->getBase()->childByName("yupai1")->isVisible());
        driver_.advance(3);
        // At most one shot between two players, 2 s.
        driver_.advance(2.1);
        auto* result =
            dynamic_cast<GPoker::GameResult*>(showdown->childByName(GPoker::GameResult::kName));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(table->getIsOnCompare());
        // Its continue button asks for the next round.
        const size_t readies = servers_->receivedCount(0, MSG_READY);
        driver_.tap(hktest::FrameDriver::centreOf(result->getPanel()->childByName("queding")));
        if (round < kRounds) {
            ASSERT_TRUE(servers_->awaitReceived(0, MSG_READY, readies + 1));
            EXPECT_NE(game()->childByTag(LoadingLayer::kLoadingTag), nullptr);
        }
    }

    // After the last round the final result takes the round result's place.
    auto* final =
        dynamic_cast<GPoker::GPokerResultUI*>(game()->childByName(GPoker::GPokerResultUI::kName));
    ASSERT_NE(final, nullptr);
    hostkit::RefPtr<GPoker::GPokerResultUI> keepFinal(final);
    EXPECT_EQ(final->localZ(), GPoker::GPokerResultUI::kZOrder);
    EXPECT_FALSE(player_.getIsRoundEND());
    // The two room totals balance, the own one marked.
    int shownRows = 0;
    for (int k = 1; k <= 4; ++k) {
        hostkit::Node* row = final->getRenderImg()
                                 ->childByName("ImagePanel")
                                 ->childByName("wanjia" + std::to_string(k));
        if (row->isVisible())
            ++shownRows;
    }
    EXPECT_EQ(shownRows, 2);

    // Sharing: the picture is written at once and handed to WeChat on the next tick.
    const std::string shot = hostkit::Files::get().writablePath() + "share.png";
    hktest::resetServices();
    driver_.tap(
        hktest::FrameDriver::centreOf(final->getRenderImg()->childByName("weixinfengxiang")));
    EXPECT_TRUE(hostkit::Files::get().exists(shot));
    const auto shares = [] {
        size_t n = 0;
        for (const std::string& call : hktest::javaCalls())
            n += call.find("requestShareToWX") != std::string::npos ? 1 : 0;
        for (const std::string& call : hktest::javaMisses())
            n += call.find("requestShareToWX") != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shares(), 0u);
    driver_.step();
    EXPECT_EQ(shares(), 1u);

    // Leaving tells the game server and ends in the hall.
    const size_t leaves = servers_->receivedCount(0, MSG_LEAVE_ROOM);
    driver_.tap(hktest::FrameDriver::centreOf(final->getRenderImg()->childByName("likaifangjian")));
    EXPECT_EQ(game()->childByName(GPoker::GPokerResultUI::kName), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LEAVE_ROOM, leaves + 1));
    EXPECT_TRUE(
        driver_.pumpUntil([&] { return hall() != nullptr && game()->getGameLayer() == nullptr; }));
}

// A two-seat room against a bot dealt so that the own player wins every row: its showdown has
// one shot (rows at 0, 3 and 6 s, the shot from 9 s, the round result at 11 s).
class ShowdownCutE2E : public TablePanelE2E {
protected:
    GPoker::CompareUI* playToShowdown() {
        config_.setPingSuspended(true);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        CreateRoomLayer* dialog = openCreate(2);
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return nullptr;
        tap(dialog, "queding");
        GameLayer* panel = enteredPanel();
        if (panel == nullptr)
            return nullptr;
        table_ = tableOf(panel);
        EXPECT_NE(table_, nullptr);
        if (table_ == nullptr)
            return nullptr;
        const std::string room = player_.getRoomNumber();
        server_ = room.substr(1, 1) == "0" ? 0 : 1;
        EXPECT_EQ(servers_->addBots(room), 1);
        // Ann: three aces, four kings and a straight flush; the bot: two small pairs.
        const int deck[][2] = {{14, 4}, {14, 3}, {14, 2}, {13, 4}, {13, 3}, {13, 2}, {13, 1},
                               {12, 4}, {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {2, 2},
                               {2, 3},  {3, 4},  {3, 2},  {4, 2},  {6, 3},  {7, 4},  {8, 2},
                               {10, 3}, {11, 4}, {12, 2}, {5, 3},  {9, 4}};
        std::vector<localserver::Card> cards;
        for (const auto& c : deck)
            cards.push_back(localserver::Card{c[0], c[1]});
        EXPECT_TRUE(servers_->setNextDeck(cards));
        EXPECT_EQ(config_.Sends(MSG_READY, "ann"), 1);
        GPoker::GameTableLogic* controller = table_->getController();
        EXPECT_TRUE(driver_.pumpUntil([&] { return controller->ownHand().size() == 13u; }));
        arrangeAsTheBots(controller);
        EXPECT_TRUE(driver_.pumpUntil([&] { return table_->getShowdown() != nullptr; }));
        shotsBefore_ = gunShotsEver();
        return table_->getShowdown();
    }
    // The player still sits in the running room, so the hall takes the road back at once; the
    // table it brings replays the round's showdown. Waits for it without moving the clock.
    GPoker::CompareUI* replayedShowdown() {
        GPoker::CompareUI* replayed = nullptr;
        EXPECT_TRUE(driver_.pumpUntil([&] {
            GameLayer* panel = game() ? game()->getGameLayer() : nullptr;
            auto* table = panel ? tableOf(panel) : nullptr;
            replayed = table ? table->getShowdown() : nullptr;
            return replayed != nullptr;
        })) << "back at the table";
        return replayed;
    }
    // Past every step a cut showdown had left, and short of the replayed showdown's first shot
    // (after its three rows): the shots counted are the cut showdown's alone.
    static constexpr double kAfterTheCut = 3 * GPoker::CompareUI::kRowSeconds - 0.5;
    // The shots this showdown played.
    size_t gunShots() const { return gunShotsEver() - shotsBefore_; }
    static size_t gunShotsEver() {
        size_t n = 0;
        for (const std::string& e : hktest::playedEffects())
            n += e == "GPoker/audio/gun.mp3" ? 1 : 0;
        return n;
    }

    size_t shotsBefore_ = 0;
    GPoker::GameTableUI* table_ = nullptr;
    int server_ = 0;
};

// The table panel closed while the shot plays: the showdown, its timers and its record go with
// the table screen, and nothing of it comes back; the road back to the room brings a showdown
// of its own.
TEST_F(ShowdownCutE2E, TheTableClosedDuringAShotTakesTheShowdownWithIt) {
    hostkit::RefPtr<GPoker::CompareUI> showdown(playToShowdown());
    ASSERT_NE(showdown, nullptr);
    driver_.advance(10);
    EXPECT_EQ(gunShots(), 1u);
    EXPECT_THAT(showdown->getShots(), ::testing::ElementsAre(13));
    EXPECT_GT(showdown->runningActionCount(), 0u);
    game()->ReturnToHall();
    EXPECT_EQ(game()->getGameLayer(), nullptr);
    EXPECT_FALSE(showdown->isRunning());
    EXPECT_EQ(showdown->runningActionCount(), 0u);
    EXPECT_EQ(showdown->getBase()->runningActionCount(), 0u);
    hostkit::RefPtr<GPoker::CompareUI> replayed(replayedShowdown());
    ASSERT_NE(replayed, nullptr);
    EXPECT_NE(replayed, showdown);
    driver_.advance(kAfterTheCut);
    EXPECT_EQ(gunShots(), 1u);
    EXPECT_THAT(showdown->getShots(), ::testing::ElementsAre(13));
    EXPECT_EQ(showdown->childByName(GPoker::GameResult::kName), nullptr);
}

// The link to the game server drops between the last row and the shots; the pump takes the
// player off the table while the showdown's steps are still due, and none of them runs later,
// neither before nor after the road back.
TEST_F(ShowdownCutE2E, ALinkLostBeforeTheShotsLeavesNoStepBehind) {
    hostkit::RefPtr<GPoker::CompareUI> showdown(playToShowdown());
    ASSERT_NE(showdown, nullptr);
    driver_.advance(7);
    EXPECT_TRUE(table_->getIsOnCompare());
    ASSERT_TRUE(servers_->dropClient(server_, "ann"));
    ASSERT_TRUE(driver_.pumpUntil([&] { return !showdown->isRunning(); }));
    hostkit::RefPtr<GPoker::CompareUI> replayed(replayedShowdown());
    ASSERT_NE(replayed, nullptr);
    EXPECT_NE(replayed, showdown);
    driver_.advance(kAfterTheCut);
    EXPECT_EQ(gunShots(), 0u);
    EXPECT_EQ(showdown->childByName(GPoker::GameResult::kName), nullptr);
}

// The sounds of a round, as the audio engine records them: the new round at the deal, the
// three rows turned over, the shot and the won round.
TEST_F(ShowdownCutE2E, EachEventOfARoundPlaysItsSound) {
    hktest::resetServices();
    hostkit::RefPtr<GPoker::CompareUI> showdown(playToShowdown());
    ASSERT_NE(showdown, nullptr);
    driver_.advance(11.1);
    ASSERT_NE(showdown->childByName(GPoker::GameResult::kName), nullptr);
    // From the deal on; the fan's card sound plays for the cards dealt before the showdown.
    std::vector<std::string> round;
    size_t dealt = 0;
    for (const std::string& e : hktest::playedEffects()) {
        if (e == "GPoker/audio/Special_Dispatch.mp3")
            ++dealt;
        else if (!round.empty() || e == "GPoker/audio/new.mp3")
            round.push_back(e);
    }
    EXPECT_GE(dealt, 1u);
    EXPECT_EQ(round,
              (std::vector<std::string>{"GPoker/audio/new.mp3", "GPoker/audio/exception.mp3",
                                        "GPoker/audio/exception.mp3", "GPoker/audio/exception.mp3",
                                        "GPoker/audio/gun.mp3", "GPoker/audio/win.mp3"}));
}

// The server refuses the next round once (20004): the wait ends with "NO_14", the round result
// stays for another press, and the next one is answered and closes the showdown.
TEST_F(ShowdownCutE2E, ARefusedNextRoundLeavesTheRoundResultForAnotherTry) {
    hostkit::RefPtr<GPoker::CompareUI> showdown(playToShowdown());
    ASSERT_NE(showdown, nullptr);
    driver_.advance(11.1);
    auto* result =
        dynamic_cast<GPoker::GameResult*>(showdown->childByName(GPoker::GameResult::kName));
    ASSERT_NE(result, nullptr);
    Hook refuse;
    refuse.action = HookAction::Replace;
    refuse.replies = {localserver::Packet{"ann", MSG_READY_REFUSED, localserver::kNoBody, ""}};
    refuse.uses = 1;
    servers_->setHook(server_, MSG_READY, refuse);
    hostkit::Node* next = result->getPanel()->childByName("queding");
    driver_.tap(hktest::FrameDriver::centreOf(next));
    EXPECT_NE(game()->childByTag(LoadingLayer::kLoadingTag), nullptr);
    ASSERT_TRUE(driver_.pumpUntil(
        [&] { return game()->childByTag(LoadingLayer::kLoadingTag) == nullptr; }));
    EXPECT_EQ(tipTextOn(game()), text("NO_14"));
    EXPECT_EQ(table_->getShowdown(), showdown.get());
    EXPECT_EQ(result->parent(), showdown.get());

    driver_.advance(3);
    const size_t readies = servers_->receivedCount(server_, MSG_READY);
    driver_.tap(hktest::FrameDriver::centreOf(next));
    ASSERT_TRUE(servers_->awaitReceived(server_, MSG_READY, readies + 1));
    EXPECT_TRUE(driver_.pumpUntil([&] { return table_->getShowdown() == nullptr; }));
    EXPECT_FALSE(showdown->isRunning());
}

// The table screen hosts the quick chat and the voice button: in cy's three-seat room the player
// sends a phrase, which reaches cy and comes back as the own seat's bubble, then records a voice
// message for cy and hears it, and cy's forwarded message shows cy talking.
TEST_F(TablePanelE2E, QuickChatAndVoiceMessagesThroughTheTable) {
    hostkit::Settings& settings = hostkit::Settings::get();
    settings.setBool("_SOUND_", true);
    settings.setBool("_SOUND_VOL", true);
    settings.setBool("RECORD", true);
    GPoker::ChatLayer::resetChatTime();
    servertest::RawClient cy;
    GameLayer* panel = joinCysRoom(cy);
    ASSERT_NE(panel, nullptr);
    GPoker::GameTableUI* table = tableOf(panel);
    ASSERT_NE(table, nullptr);

    // Quick chat: the panel's own button (the seats' bubbles share its name).
    hostkit::Node* base = table->findByName("base");
    ASSERT_NE(base, nullptr);
    hostkit::Node* chatButton = base->childByName("liaotian");
    ASSERT_NE(chatButton, nullptr);
    auto tapChat = [&] {
        driver_.tap(hktest::FrameDriver::centreOf(chatButton));
        driver_.step();
    };
    tapChat();
    auto* chat = visibleChild<GPoker::ChatLayer>(table);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->localZ(), GPoker::GameTableUI::kChatZ);
    tap(chat, "chat2");
    EXPECT_FALSE(chat->isVisible());
    ASSERT_TRUE(servers_->awaitReceived(1, MSG_CHAT, 1));
    Levels sent;
    for (const auto& r : servers_->received())
        if (r.packet.id == MSG_CHAT)
            sent.setBuffer(r.packet.body.c_str(), BUFFER_TEXT);
    EXPECT_EQ(sent.getStrValue("Account"), "ann");
    EXPECT_EQ(sent.getIntValue("ChatID"), 3);
    servertest::Answer a;
    ASSERT_TRUE(cy.receiveId(MSG_PLAYER_CHAT, a));
    EXPECT_EQ(a.value("ChatID"), "3");
    EXPECT_EQ(a.value("Account"), "ann");
    ASSERT_TRUE(driver_.pumpUntil([] {
        const auto played = hktest::playedEffects();
        return std::find(played.begin(), played.end(), "GPoker/audio/word3.mp3") != played.end();
    })) << "the own seat's bubble";
    tapChat();
    EXPECT_TRUE(chat->isVisible()) << "the same panel comes back";
    EXPECT_EQ(visibleChild<GPoker::ChatLayer>(table), chat);
    chat->setVisible(false);

    // The voice button, on the table's root above everything.
    hostkit::Node* holder = table->findByName(AudioRecordUI::kHolderName);
    ASSERT_NE(holder, nullptr);
    auto* voice = dynamic_cast<AudioRecordUI*>(holder->parent());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->localZ(), GPoker::GameTableUI::kVoiceButtonZ);
    gotyeapi::GotyeAPI& sdk = gotyeapi::GotyeAPI::get();
    EXPECT_EQ(sdk.loggedInAccount(), "ann");
    sdk.queueLogin(0, gotyeapi::VoiceUser{"ann"});
    driver_.advance(0.6); // the game scene runs the SDK's loop each frame
    ASSERT_TRUE(voice->getButton()->isEnabled());
    sdk.clearCalls();
    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(voice->getButton())));
    EXPECT_EQ(hktest::voiceCalls(),
              (std::vector<std::string>{"startTalk cy mode=0 realtime=0 max=10000", "stopTalk"}));

    auto recording = [](const std::string& sender, const std::string& link) {
        gotyeapi::GotyeMessage m;
        m.type = gotyeapi::MessageType::Voice;
        m.sender = sender;
        m.mediaLink = link;
        return m;
    };
    auto talking = [&](int view) {
        GPoker::PlayerUI* seat = table->getSeatWidget(view);
        hostkit::Node* sign = seat && seat->getSeatLayout()
                                  ? seat->getSeatLayout()->findByName("RecordNode")
                                  : nullptr;
        return sign != nullptr && sign->isVisible();
    };
    sdk.queueStopTalk(0, false, recording("ann", ""));
    sdk.queueSendMessage(0, recording("ann", "http://v/ann1"));
    driver_.step(2);
    EXPECT_TRUE(sdk.sentMessages().empty()) << "cy got the voice itself";
    EXPECT_EQ(hktest::voiceCalls().back(), "downloadMedia http://v/ann1");
    sdk.queueDownloadMedia(0, recording("ann", "http://v/ann1"));
    driver_.step(2);
    EXPECT_EQ(hktest::voiceCalls().back(), "playMessage http://v/ann1");
    EXPECT_TRUE(talking(0));
    EXPECT_FALSE(settings.getBool("_SOUND_VOL"));
    sdk.queuePlayStop();
    driver_.step(2);
    EXPECT_FALSE(talking(0));
    EXPECT_TRUE(settings.getBool("_SOUND_VOL"));

    // Cy's voice, forwarded as a text link.
    gotyeapi::GotyeMessage link;
    link.type = gotyeapi::MessageType::Text;
    link.sender = "cy";
    link.text = "http://v/cy1";
    sdk.queueReceiveMessage(link);
    driver_.step(2);
    sdk.queueDownloadMedia(0, recording("cy", "http://v/cy1"));
    driver_.step(2);
    EXPECT_TRUE(talking(3)) << "cy sits to the left at a three-seat table";
    EXPECT_FALSE(talking(0));
    sdk.queuePlayStop();
    driver_.step(2);
    EXPECT_FALSE(talking(3));
}

// The player leaves while a voice message plays: the table goes inside the leave answer's
// handler, the sound effects come back (stored too), and a play stop the SDK reports afterwards
// reaches nobody.
TEST_F(TablePanelE2E, LeavingWhileAVoicePlaysGivesTheEffectsBack) {
    hostkit::Settings& settings = hostkit::Settings::get();
    settings.setBool("_SOUND_", true);
    settings.setBool("_SOUND_VOL", true);
    servertest::RawClient cy;
    GameLayer* panel = joinCysRoom(cy);
    ASSERT_NE(panel, nullptr);
    GPoker::GameTableUI* table = tableOf(panel);
    ASSERT_NE(table, nullptr);
    gotyeapi::GotyeAPI& sdk = gotyeapi::GotyeAPI::get();
    gotyeapi::GotyeMessage link;
    link.type = gotyeapi::MessageType::Voice;
    link.sender = "cy";
    link.mediaLink = "http://v/cy1";
    sdk.queueReceiveMessage(link);
    driver_.step(2);
    sdk.queueDownloadMedia(0, link);
    driver_.step(2);
    ASSERT_EQ(hktest::voiceCalls().back(), "playMessage http://v/cy1");
    EXPECT_FALSE(settings.getBool("_SOUND_VOL"));

    hostkit::Node* exit = table->findByName("base")->childByName("tuichu");
    ASSERT_NE(exit, nullptr);
    driver_.tap(hktest::FrameDriver::centreOf(exit));
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; }));
    driver_.step();
    EXPECT_EQ(sdk.listenerCount(), 0u);
    settings.reload();
    EXPECT_TRUE(settings.getBool("_SOUND_VOL"));
    sdk.queuePlayStop();
    driver_.step(2);
    EXPECT_NE(hall(), nullptr);
}

// A table panel opened over another one: the old panel is freed at the end of the frame, after
// the new table's voice button has signed up with the voice SDK, which keeps hearing it.
TEST_F(TablePanelE2E, APanelOpenedOverAnotherKeepsItsVoiceButton) {
    servertest::RawClient cy;
    GameLayer* old = joinCysRoom(cy);
    ASSERT_NE(old, nullptr);
    game()->OpenGameLayer();
    GameLayer* panel = game()->getGameLayer();
    ASSERT_NE(panel, old);
    driver_.step();
    hostkit::Node* holder = panel->findByName(AudioRecordUI::kHolderName);
    auto* voice = dynamic_cast<AudioRecordUI*>(holder ? holder->parent() : nullptr);
    ASSERT_NE(voice, nullptr);
    gotyeapi::GotyeAPI& sdk = gotyeapi::GotyeAPI::get();
    EXPECT_EQ(sdk.listenerCount(), 1u);
    sdk.queueLogin(0, gotyeapi::VoiceUser{"ann"});
    driver_.advance(0.6);
    EXPECT_TRUE(voice->getButton()->isEnabled());
}

// A message handler that closes the table panel (the player left, the room was dissolved) may
// still reach the panel, its table screen and their controller until it returns: they are freed
// at the end of that frame, not under the handler.
TEST_F(TablePanelE2E, APanelClosedInsideAMessageHandlerLastsUntilTheHandlerReturns) {
    servertest::RawClient cy;
    GameLayer* panel = joinCysRoom(cy);
    ASSERT_NE(panel, nullptr);
    const int kClosingId = 424242; // an id nothing else handles
    bool handled = false;
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    handlers.insert(kClosingId, [&](sMap*) {
        game()->CloseGameLayer();
        game()->OpenHallLayer();
        EXPECT_EQ(game()->getGameLayer(), nullptr);
        EXPECT_EQ(panel->parent(), nullptr);
        EXPECT_FALSE(panel->isRunning());
        auto* table = tableOf(panel);
        EXPECT_NE(table, nullptr);
        EXPECT_NE(table ? table->getController() : nullptr, nullptr);
        EXPECT_FALSE(panel->isScheduled(GameLayer::kBatteryKey)) << "its timers stopped";
        handled = true;
        return 1;
    });
    ASSERT_TRUE(
        servers_->push(1, "ann", localserver::Packet{"ann", kClosingId, localserver::kNoBody, ""}));
    ASSERT_TRUE(driver_.pumpUntil([&] { return handled; }));
    handlers.erase(kClosingId);
    driver_.step();
}

} // namespace
