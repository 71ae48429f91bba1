// The older room view and scene, which nothing in the game creates: the seat arithmetic, the
// room view against scripted room messages, the older create and join panel's requests and
// answers, and one smoke test each that opens the view, the panel and the scene.

#include "LobbyScene.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXAudioEngine.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/XMessagebox.h"
#include "Interface/RoomLogic.h"
#include "RoomScene/GameStartDialog.h"
#include "RoomScene/RoomScene.h"
#include "RoomScene/cGameRoom.h"
#include "RoomScene/cSeat.h"
#include "RoomScene/cSeatManager.h"
#include "RoomScene/sGameRoom.h"
#include "Scene/HallLayer.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/HttpTestServer.h"
#include "support/RoomFixture.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the link was asked to send: id, packet name and, for records, the values they held.
struct Sent {
    int id;
    std::string name;
    // Filled by the overload of Sends that takes a record; the other one leaves it empty.
    std::vector<std::pair<std::string, std::string>> values;

    // An unrecorded key answers "<absent>", which keeps it apart from a key recorded with an empty
    // value.
    std::string value(const std::string& key) const {
        for (const auto& [k, v] : values) {
            if (k == key)
                return v;
        }
        return "<absent>";
    }
};

// Stands in for the real link: both overloads of Sends note the request and answer 1, so the code
// under test carries on as if the send had worked.
class SendRecorder : public CCConfig {
public:
    std::vector<Sent> sent;
    // The order here is also the order of Sent::values, which some tests compare as a whole list.
    std::vector<std::string> keys; // the record keys to note

    int Sends(int messageId, const std::string& name) override {
        sent.push_back({messageId, name, {}});
        return 1;
    }
    // The values are copied out at the time of sending, so the tests do not need the record
    // afterwards.
    int Sends(Levels* record, int messageId, const std::string& name) override {
        Sent s{messageId, name, {}};
        for (const std::string& k : keys) {
            // A key for which both lookups come back empty is left out, so value() reports it as
            // "<absent>".
            if (record->finds(k) != "" || record->getStrValue(k) != "")
                s.values.emplace_back(k, record->getStrValue(k));
        }
        sent.push_back(s);
        return 1;
    }
    // The ids in sending order, so one comparison checks what was sent, how often and in which
    // order.
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const Sent& s : sent)
            out.push_back(s.id);
        return out;
    }
};

std::string textOf(hostkit::Node* node) {
    if (auto* t = dynamic_cast<hostkit::Text*>(node))
        return t->text();
    return "<none>";
}

class OlderRoomTest : public ::testing::Test {
protected:
    // The order matters to the reader of a failure: scene first, then the configuration tables and
    // the dialog root, then the message box, and the player and game mode last.
    void SetUp() override {
        // The handler table is a singleton shared by the tests, so registrations left from an
        // earlier one are dropped before anything new is registered.
        handlers().clear();
        scene_ = lobbytest::startScene(driver_);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        db_.setDialogRoot(scene_);
        ASSERT_TRUE(XMessagebox::getInstance()->initDialog("DialogLayer.csb"));
        // The player the tests count on: account acc1, shown name Ann, user id 77, 5 cards and 300
        // gold.
        auto* tables = new sLevelManage();
        ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,acc1,pid,Ann,Id,77,Card,5,Gold,300,"
                                      "TotalPoint,12]^]",
                                      true));
        player_.insert(tables);
        player_.setPassword("pw1");
        // Mode 4 gives the room view a table of four seats, which the seat tests rely on.
        RoomLogic::getSingletonPtr()->setGameMode(4);
        config_.keys = {"GameType",     "Room",       "GameNumber", "SelectHorse",
                        "HorseSuit",    "HorsePoint", "head",       "roomNumber",
                        "roomPassword", "name",       "pass"};
        hostkit::clearMessageBoxes();
    }
    // Runs while the members are still alive, so the shared handlers, the message box and the
    // dialog root are let go before the objects behind them are destroyed.
    void TearDown() override {
        handlers().clear();
        XMessagebox::destroyInstance();
        db_.setDialogRoot(nullptr);
        RoomLogic::getSingletonPtr()->clearMode();
        VX::VXAudioEngine::destroyInstance();
    }
    static cAutoFun& handlers() { return *Singleton<cAutoFun>::mSingleton; }

    // A received answer handed to the handler registered for its id; that handler's result.
    int deliver(int id, int bodyType, const std::string& body) {
        // The packet lives until the handler has returned and is then freed here.
        std::unique_ptr<sMap> packet(roomtest::received(id, bodyType, body));
        return handlers().exec(id, packet.get());
    }
    // The room view over the sample layout, set up as the panel would.
    cGameRoom* makeRoom(cGameRoom* room) {
        // layout_ is what the seat helpers below read, so a second makeRoom in one test turns them
        // to the newer layout. The checks are EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        layout_ = hostkit::LayoutLoader::load("RoomScene/GameRoom.csb");
        EXPECT_NE(layout_, nullptr);
        scene_->add(layout_);
        scene_->add(room);
        EXPECT_TRUE(room->initialization(layout_));
        return room;
    }
    hostkit::Node* seatLayout(int key) {
        // The seats hang under tags 5, 1 and 1, and a seat's own tag is its key in the view,
        // counted from 0. The layout must be loaded and hold these levels, as nothing is checked
        // on the way.
        return layout_->childByTag(5)->childByTag(1)->childByTag(1)->childByTag(key);
    }
    std::string seatName(int key) { return textOf(seatLayout(key)->childByTag(2)); }
    // Under a seat, tag 1 holds the picture (tag 1) and the master badge (tag 2); tag 2 is the
    // name, and tag 3 holds the money text.
    bool seatBadge(int key) { return seatLayout(key)->childByTag(1)->childByTag(2)->isVisible(); }
    std::string seatMoney(int key) { return textOf(seatLayout(key)->childByTag(3)->childByTag(1)); }
    std::string seatAvatar(int key) {
        auto* image = dynamic_cast<hostkit::Image*>(seatLayout(key)->childByTag(1)->childByTag(1));
        return image ? image->pictureName() : "<none>";
    }
    std::string boxText() {
        XMessagebox* box = XMessagebox::peekInstance();
        if (box == nullptr || !box->getRoot()->isVisibleInTree())
            return "<none>";
        return box->getRoot()->name() + ":" + std::to_string(box->getBoxId());
    }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }
    // A seat record as the sit-down answer carries it.
    static std::string sat(const std::string& account, const std::string& nick, int seat,
                           const std::string& head) {
        // Keys and values take turns, separated by commas: Nameid,acc2,NickName,Bo and so on.
        // Passing an empty head gives a record without an avatar address.
        return "Nameid," + account + ",NickName," + nick + ",head," + head + ",SeatNum," +
               std::to_string(seat) + ",TotalPoint,0";
    }

    // Members are destroyed in reverse order, so the driver, declared first, outlasts the
    // configuration, the player and the recorders.
    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    SendRecorder config_;
    cPlayer player_;
    DBConfig db_;
    hostkit::Scene* scene_ = nullptr;
    hostkit::Node* layout_ = nullptr;
};

TEST_F(OlderRoomTest, SeatArithmetic) {
    sGameRoom& room = *hostkit::create<sGameRoom>();
    struct Case {
        int n, from, to, key;
    };
    // The key is the number of seats from one to the other, going forward round a table of n: from
    // 2 to 1 at four seats is (1 - 2 + 4) % 4 = 3. The same seat gives n and not 0, hence 4 for
    // the second case.
    for (const Case& c :
         {Case{4, 2, 1, 3}, Case{4, 1, 1, 4}, Case{3, 0, 2, 2}, Case{4, 0, 3, 3}, Case{2, 1, 0, 1}})
        EXPECT_EQ(room.setSeatNumber(c.n, c.from, c.to), c.key) << c.n << c.from << c.to;
    // Without a table size the mappings answer the seat unchanged.
    EXPECT_EQ(room.logicToViewSeatNo(3), 3);
    // Set-up is what gives the room its table size, so the mappings below start to turn seats from
    // here on.
    makeRoom(&room);
    ASSERT_EQ(room.getTableSize(), 4);
    // The offset is stored negated. Logic seat 3 becomes view seat 3 - 2 = 1, and view seat 1 goes
    // back to 1 + 2 = 3.
    room.setSeatOffset(2);
    EXPECT_EQ(room.getSeatOffset(), -2);
    EXPECT_EQ(room.logicToViewSeatNo(3), 1);
    EXPECT_EQ(room.viewToLogicSeatNo(1), 3);
    // Seats 0 and 1 would fall below zero under the offset of -2, so the round trip also covers
    // the wrap at the table's end.
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(room.viewToLogicSeatNo(room.logicToViewSeatNo(seat)), seat);
}

TEST_F(OlderRoomTest, TheRoomViewOpensHiddenWithTheInvitationAndItsHandlers) {
    auto* room = hostkit::create<cGameRoom>();
    makeRoom(room);
    // Set-up leaves the layout hidden; OpenWindow(true) is what shows it.
    EXPECT_FALSE(layout_->isVisible());
    EXPECT_TRUE(room->getInviteButton()->isVisible());
    EXPECT_FALSE(room->getStartButton()->isVisible()) << "not master: the start waits";
    // Set-up registers these handlers, which is what lets deliver() reach the room in the other
    // tests.
    for (int id : {MSG_PLAYER_SAT, MSG_LEAVE_ROOM_OK, MSG_LEAVE_ROOM_REFUSED, MSG_PLAYER_LEFT,
                   MSG_PLAYER_DROPPED, MSG_ROOM_CLOSED, MSG_DISSOLVE_DONE, MSG_DISSOLVE_REFUSED,
                   MSG_DISSOLVE_WAIT, MSG_DISSOLVE_VOTE})
        EXPECT_TRUE(handlers().has(id)) << id;
    // No table size for the mode: set-up stops, without a box.
    cGameRoom other;
    // Mode 7 has no table size, so set-up fails even though the layout is a good one.
    RoomLogic::getSingletonPtr()->setGameMode(7);
    EXPECT_FALSE(other.initialization(layout_));
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    // A layout without the buttons: the internal-fault box.
    RoomLogic::getSingletonPtr()->setGameMode(4);
    // The mode is valid again at this point, so the failure and its box come from the layout
    // alone.
    auto* bare = hostkit::create<hostkit::Node>();
    EXPECT_FALSE(other.initialization(bare));
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
}

TEST_F(OlderRoomTest, PlayersSitDownFillTheTableAndLeave) {
    hktest::HttpTestServer http;
    std::string error;
    // 16 by 16 pixels of four bytes each, all 90: enough to make a real PNG for the avatar
    // download.
    std::vector<unsigned char> rgba(16 * 16 * 4, 90);
    std::vector<unsigned char> png = hostkit::encodePng(16, 16, rgba.data(), &error);
    http.answer("/bo.png", 200, std::string(png.begin(), png.end()), "image/png");

    auto* room = hostkit::create<cGameRoom>();
    makeRoom(room);
    // We have to be seated before MyIsMaster, which then shows the badge and our name in seat key
    // 0.
    player_.insertMySeatNum("201234", "201234", "Ann", 0, 12);
    room->MyIsMaster(true);
    EXPECT_TRUE(seatBadge(0));
    EXPECT_EQ(seatName(0), "Ann");

    // Bo sits in seat 1: shown in seat key 1 with his avatar and, as the master is not us by
    // account, keyed from our seat.
    EXPECT_EQ(deliver(MSG_PLAYER_SAT, 3, sat("acc2", "Bo", 1, http.url("/bo.png"))), 1);
    EXPECT_EQ(seatName(1), "Bo");
    // The download finishes over later frames, so frames are stepped until none is in flight;
    // reading the avatar sooner could still find the old picture.
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return room->downloadsInFlight() == 0; }));
    // The file is saved in the writable folder under the seat key followed by the last part of the
    // address: "1" and "bo.png" give "1bo.png".
    EXPECT_EQ(seatAvatar(1), hostkit::Files::get().writablePath() + "1bo.png");
    EXPECT_TRUE(hostkit::Files::get().exists(hostkit::Files::get().writablePath() + "1bo.png"));
    EXPECT_TRUE(room->getInviteButton()->isVisible());

    // Only players present count: two more, one of them offline, leave the table short.
    EXPECT_EQ(deliver(MSG_PLAYER_SAT, 3, sat("acc3", "Cy", 2, "http://127.0.0.1:1/cy.png")), 1);
    EXPECT_EQ(deliver(MSG_PLAYER_SAT, 3, sat("acc4", "Di", 3, "http://127.0.0.1:1/di.png")), 1);
    cPlayer::SeatManager* seats = player_.getSeats();
    for (const char* who : {"acc1", "acc2", "acc3"})
        seats->getPlayer(who)->changeStrValue("Online", "1");
    // "1" marks a player as present and "2" as offline, so all four seats are taken but three
    // players count.
    seats->getPlayer("acc4")->changeStrValue("Online", "2");
    EXPECT_FALSE(room->checkUserFull());
    EXPECT_TRUE(room->getInviteButton()->isVisible());
    seats->getPlayer("acc4")->changeStrValue("Online", "1");
    // The check also switches the buttons: with four present the invitation is hidden and, as we
    // are the master, the start button appears.
    EXPECT_TRUE(room->checkUserFull());
    EXPECT_FALSE(room->getInviteButton()->isVisible());
    EXPECT_TRUE(room->getStartButton()->isVisible());

    // Cy leaves and Di drops: their seats are emptied and the invitation is back.
    EXPECT_EQ(deliver(MSG_PLAYER_LEFT, 3, "Nameid,acc3"), 1);
    EXPECT_EQ(seatName(2), "");
    EXPECT_EQ(seatMoney(2), "0");
    EXPECT_EQ(seats->getPlayer("acc3"), nullptr);
    EXPECT_TRUE(room->getInviteButton()->isVisible());
    EXPECT_EQ(deliver(MSG_PLAYER_DROPPED, 3, "Nameid,acc4"), 1);
    EXPECT_EQ(seatName(3), "");
    // Someone who is not seated: back to the login scene.
    EXPECT_EQ(deliver(MSG_PLAYER_LEFT, 3, "Nameid,nobody"), -1);
    // A sit-down without an avatar address cannot be shown.
    EXPECT_EQ(deliver(MSG_PLAYER_SAT, 3, sat("acc5", "Ed", 2, "")), -1);
    // A body that does not parse.
    EXPECT_EQ(deliver(MSG_PLAYER_SAT, 3, "a,b,c"), -1);
}

TEST_F(OlderRoomTest, LeavingClosingAndDissolvingEndTheView) {
    auto* room = hostkit::create<cGameRoom>();
    makeRoom(room);
    // Shown and marked as master first, so that the checks after the answer see the view being
    // hidden and the badge being cleared.
    room->OpenWindow(true);
    room->MyIsMaster(true);
    ASSERT_TRUE(seatBadge(0));
    player_.setRoomNumber("201234");
    EXPECT_EQ(deliver(MSG_LEAVE_ROOM_OK, 0, ""), 1);
    EXPECT_FALSE(layout_->isVisible());
    EXPECT_FALSE(seatBadge(0));
    EXPECT_EQ(seatName(0), "");
    EXPECT_EQ(boxText(), "DialogLayer:" + std::to_string(MSG_LEAVE_ROOM_OK));

    // The refusal is handled, but the box keeps the id of the earlier message.
    EXPECT_EQ(deliver(MSG_LEAVE_ROOM_REFUSED, 0, ""), 1);
    EXPECT_EQ(XMessagebox::peekInstance()->getBoxId(), MSG_LEAVE_ROOM_OK);
    // The view is opened again before each closing message; otherwise it would still be hidden
    // from the one before and the check would prove nothing.
    room->OpenWindow(true);
    EXPECT_EQ(deliver(MSG_ROOM_CLOSED, 0, ""), 1);
    EXPECT_FALSE(layout_->isVisible());
    room->OpenWindow(true);
    EXPECT_EQ(deliver(MSG_DISSOLVE_DONE, 0, ""), 1);
    EXPECT_FALSE(layout_->isVisible());
    EXPECT_EQ(XMessagebox::peekInstance()->getBoxId(), MSG_DISSOLVE_DONE);
    // Handled with 1; nothing more is checked for the waiting answer.
    EXPECT_EQ(deliver(MSG_DISSOLVE_WAIT, 0, ""), 1);
    // An id the view does not know.
    std::unique_ptr<sMap> other(roomtest::received(12345, 0, ""));
    EXPECT_EQ(room->onRoomMessage(other.get()), -1);
}

TEST_F(OlderRoomTest, TheDissolveVoteOpensOneBoxAndAnswersYesOrNo) {
    auto* room = hostkit::create<cGameRoom>();
    makeRoom(room);
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    XMessagebox* box = XMessagebox::peekInstance();
    // The box is named after its text key and carries the message id, which the room gets back in
    // mOK or mCancel.
    EXPECT_EQ(box->getRoot()->name(), "GAMESERVER_CTECT_CLIENT_QUIT");
    EXPECT_EQ(box->getBoxId(), MSG_DISSOLVE_VOTE);
    EXPECT_TRUE(box->getCancelButton()->isVisible());
    // The second ask while the box is open opens no second one.
    const size_t sounds = hktest::playedEffects().size();
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    EXPECT_EQ(hktest::playedEffects().size(), sounds);
    // The answers are called directly. The box id decides what is sent: for the vote, OK agrees
    // and Cancel disagrees, while mOK(1) belongs to another box and adds no third request.
    room->mOK(MSG_DISSOLVE_VOTE);
    room->mCancel(MSG_DISSOLVE_VOTE);
    room->mOK(1);
    EXPECT_EQ(config_.ids(), (std::vector<int>{MSG_DISSOLVE_AGREE, MSG_DISSOLVE_DISAGREE}));
    EXPECT_EQ(config_.sent[0].name, "acc1");
    // The refusal takes the vote box away.
    EXPECT_EQ(deliver(MSG_DISSOLVE_REFUSED, 0, ""), 1);
    EXPECT_FALSE(box->isExistThisDialog("GAMESERVER_CTECT_CLIENT_QUIT"));
}

TEST_F(OlderRoomTest, TheButtonsLeaveOrDissolveAndTheVariantsDoNothing) {
    auto* room = hostkit::create<cGameRoom>();
    makeRoom(room);
    // We are not the master here, so quitting asks to leave the room.
    room->QuitGame();
    EXPECT_EQ(config_.ids(), (std::vector<int>{MSG_LEAVE_ROOM}));
    // The layout starts hidden, and a tap needs the button on screen.
    room->OpenWindow(true);
    driver_.tap(hktest::FrameDriver::centreOf(room->getInviteButton()));
    // The list holds both requests: the one from QuitGame and the one the tap on the invitation
    // button sent.
    EXPECT_EQ(config_.ids(), (std::vector<int>{MSG_LEAVE_ROOM, MSG_LEAVE_ROOM}));
    // Emptied so that the silence of the next room can be checked by itself.
    config_.sent.clear();
    // In sGameRoom the start and invitation handlers send nothing; the requests above come from
    // cGameRoom.
    auto* quiet = hostkit::create<sGameRoom>();
    makeRoom(quiet);
    quiet->OnStart();
    quiet->OnInvitation();
    EXPECT_TRUE(config_.sent.empty());
    // Avatars only from http(s).
    EXPECT_FALSE(room->SendHeadHttp("acc2", "file:///etc/passwd.png", "1", 1));
    EXPECT_FALSE(room->SendHeadHttp("acc2", "ftp://host/a.png", "1", 1));
    EXPECT_EQ(room->downloadsInFlight(), 0u);
}

TEST_F(OlderRoomTest, SeatWidgetsAreMadeOnDemandAndEmptied) {
    layout_ = hostkit::LayoutLoader::load("RoomScene/GameRoom.csb");
    scene_->add(layout_);
    // The seat manager works on the layout alone, without a room view around it.
    cSeatManager seats(layout_);
    ASSERT_NE(seats.getHolder(), nullptr);
    // Emptying does not make a seat; setString on the next line is what makes seat 1.
    EXPECT_FALSE(seats.Outplayer("1")) << "not made yet";
    EXPECT_TRUE(seats.setString("1", "Bo"));
    EXPECT_TRUE(seats.setMaster("1"));
    // The badge moves: giving it to seat 2 takes it from seat 1, so one seat shows it at a time.
    EXPECT_TRUE(seats.setMaster("2"));
    EXPECT_FALSE(seatBadge(1));
    EXPECT_TRUE(seatBadge(2));
    // Kept for comparison, since emptying the seat has to bring back the picture the layout came
    // with.
    const std::string original = seatAvatar(1);
    EXPECT_TRUE(seats.ChangeHead("1", "room/fangzhu.png"));
    EXPECT_EQ(seatAvatar(1), "room/fangzhu.png");
    // A negative amount is shown with its sign. find() can be used here because seat 1 was made
    // above.
    seats.find("1")->setMoney(-40);
    EXPECT_EQ(seatMoney(1), "-40");
    // Undoes the avatar, the name and the money together, so the next player starts from a clean
    // seat.
    EXPECT_TRUE(seats.Outplayer("1"));
    EXPECT_EQ(seatAvatar(1), original);
    EXPECT_EQ(seatName(1), "");
    EXPECT_EQ(seatMoney(1), "0");
    EXPECT_FALSE(seats.setString("9", "x")) << "no such seat widget";
}

// Adds the older create and join panel to a room view that is already set up; the panel is built
// on that room and passes answers on to it.
class StartDialogTest : public OlderRoomTest {
protected:
    void SetUp() override {
        OlderRoomTest::SetUp();
        room_ = hostkit::create<cGameRoom>();
        makeRoom(room_);
        holder_ = hostkit::LayoutLoader::load("RoomScene/GameStartDialog.csb");
        ASSERT_NE(holder_, nullptr);
        scene_->add(holder_);
        dialog_ = std::make_unique<GameStartDialog>(room_);
        ASSERT_TRUE(dialog_->Init(holder_));
        // Whatever was sent during set-up is dropped, so the tests count their own requests alone.
        config_.sent.clear();
    }
    void TearDown() override {
        // The panel goes first, while the room, the handlers and the tables it was set up with
        // still exist.
        dialog_.reset();
        OlderRoomTest::TearDown();
    }
    void tapTag(hostkit::Node* parent, int tag) {
        // The cast gives null for a missing child as well as for one that is not a widget, so one
        // check covers both.
        auto* widget = dynamic_cast<hostkit::Widget*>(parent->childByTag(tag));
        ASSERT_NE(widget, nullptr);
        // This shows the widget itself but not its parents, so a test opens the window before it
        // taps.
        widget->setVisible(true);
        driver_.tap(hktest::FrameDriver::centreOf(widget));
    }
    void typeRoom(const std::string& number) {
        auto* field = dynamic_cast<hostkit::TextField*>(
            dialog_->getJoinWindow()->childByTag(1)->childByTag(1));
        // Sets the text straight on the field, in place of typing it key by key.
        field->setText(number);
    }
    // The table the creation prices are read from; a test inserts its own prices here.
    Levels* rules() { return db_.getHttpUpAutoSpript("config")->getLevels("config"); }

    cGameRoom* room_ = nullptr;
    hostkit::Node* holder_ = nullptr;
    std::unique_ptr<GameStartDialog> dialog_;
};

TEST_F(StartDialogTest, OpensHiddenWithTheMoneyTheFirstBoardAndItsHandlers) {
    EXPECT_FALSE(dialog_->getPanel()->isVisible());
    EXPECT_FALSE(dialog_->getCreateWindow()->isVisible());
    EXPECT_FALSE(dialog_->getJoinWindow()->isVisible());
    hostkit::Node* create = dialog_->getCreateWindow();
    // The 300 gold and 5 cards come from the player table in the base set-up: gold under tag 1,
    // cards under tag 2.
    EXPECT_EQ(textOf(create->childByTag(1)->childByTag(1)), "300");
    EXPECT_EQ(textOf(create->childByTag(2)->childByTag(1)), "5");
    EXPECT_EQ(dialog_->getBoardNumber(), 1);
    // Tells whether board box i is ticked; the boxes are the children of tag 5, counted from 1.
    auto box = [&](int i) {
        return dynamic_cast<hostkit::CheckBox*>(create->childByTag(5)->childByTag(i))->isSelected();
    };
    EXPECT_TRUE(box(1));
    EXPECT_FALSE(box(2));
    for (int id :
         {MSG_CREATE_SERVER_OK, MSG_CREATE_SERVER_NONE, MSG_CREATE_ROOM_OK, MSG_CREATE_ROOM_REFUSED,
          MSG_CREATE_ROOM_BUSY, MSG_JOIN_SERVER_OK, MSG_JOIN_SERVER_NONE, MSG_JOIN_ROOM_OK,
          MSG_JOIN_ROOM_NOT_FOUND, MSG_JOIN_ROOM_REFUSED, MSG_JOIN_ROOM_QUIT})
        EXPECT_TRUE(handlers().has(id)) << id;

    // The windows one at a time; 2 hides the panel as well; other values change nothing.
    dialog_->OpenWindow(GameStartDialogWindowCreate);
    EXPECT_TRUE(dialog_->getPanel()->isVisible());
    EXPECT_TRUE(create->isVisible());
    EXPECT_FALSE(dialog_->getJoinWindow()->isVisible());
    // 7 is none of the known windows, so the create window opened before stays as it is.
    dialog_->OpenWindow(static_cast<GameStartDialogWindowType>(7));
    EXPECT_TRUE(create->isVisible());
    // The third board box, then the close button.
    tapTag(create->childByTag(5), 3);
    EXPECT_EQ(dialog_->getBoardNumber(), 3);
    EXPECT_TRUE(box(3));
    EXPECT_FALSE(box(1));
    // Tag 4 of the create window is the close button, and it hides the whole panel.
    tapTag(create, 4);
    EXPECT_FALSE(dialog_->getPanel()->isVisible());
    // A buy button: the developer's box.
    dialog_->OpenWindow(GameStartDialogWindowCreate);
    tapTag(create->childByTag(1)->childByTag(1), 2);
    ASSERT_EQ(hostkit::messageBoxes().size(), 1u);
    EXPECT_EQ(hostkit::messageBoxes()[0].title, "Title");
    EXPECT_NE(hostkit::messageBoxes()[0].text.find("LINE = "), std::string::npos);

    // A holder without the windows.
    GameStartDialog bare(room_);
    EXPECT_FALSE(bare.Init(hostkit::create<hostkit::Node>()));
}

TEST_F(StartDialogTest, JoinAsksTheHallUntilLoggedInThenTheGameServer) {
    dialog_->OpenWindow(GameStartDialogWindowJoin);
    // Four characters are too few: nothing is sent and the window stays open for more.
    typeRoom("1234");
    tapTag(dialog_->getJoinWindow(), 2);
    EXPECT_TRUE(config_.sent.empty()) << "four characters are ignored";
    EXPECT_TRUE(dialog_->getJoinWindow()->isVisible());
    // Five characters are enough, and a letter among them is sent on unchanged.
    typeRoom("12a45");
    tapTag(dialog_->getJoinWindow(), 2);
    // Not logged in yet, so the request asks the hall for a game server and does not join the room
    // itself.
    ASSERT_EQ(config_.ids(), (std::vector<int>{MSG_JOIN_SERVER}));
    EXPECT_EQ(config_.sent[0].name, "77") << "named by the user id";
    EXPECT_EQ(config_.sent[0].values, (std::vector<std::pair<std::string, std::string>>{
                                          {"GameType", "G13_Corvell_1"}, {"Room", "12a45"}}));
    EXPECT_FALSE(dialog_->getPanel()->isVisible());

    // From here the same button sends the join to the game server, with the number under
    // roomNumber and "0" as the password.
    dialog_->setLoggedIn(true);
    dialog_->OpenWindow(GameStartDialogWindowJoin);
    typeRoom("654321");
    tapTag(dialog_->getJoinWindow(), 2);
    ASSERT_EQ(config_.ids(), (std::vector<int>{MSG_JOIN_SERVER, MSG_JOIN_ROOM}));
    EXPECT_EQ(config_.sent[1].value("roomNumber"), "654321");
    EXPECT_EQ(config_.sent[1].value("roomPassword"), "0");
    EXPECT_FALSE(dialog_->getPanel()->isVisible());
}

TEST_F(StartDialogTest, CreateChecksTheMoneyThenAsksTheHallOrTheGameServer) {
    // Two boards now cost 6 cards or, at 100 gold a card, 6 * 100 = 600 gold.
    rules()->insert("NeedCard2", "6");
    rules()->insert("oneCard2Gold", "100");
    dialog_->OpenWindow(GameStartDialogWindowCreate);
    // Choosing board 2 makes NeedCard2 the price that is checked.
    tapTag(dialog_->getCreateWindow()->childByTag(5), 2);
    // Cards 5 of 6, but gold 300 of 600: refused.
    tapTag(dialog_->getCreateWindow(), 3);
    EXPECT_TRUE(config_.sent.empty());
    ASSERT_EQ(hostkit::messageBoxes().size(), 1u);
    EXPECT_EQ(hostkit::messageBoxes()[0].title, "Title");
    // Enough gold alone will do.
    player_.getLevel("userdb", "userdb")->changeStrValue("Gold", "600");
    tapTag(dialog_->getCreateWindow(), 3);
    ASSERT_EQ(config_.ids(), (std::vector<int>{MSG_CREATE_SERVER}));
    EXPECT_EQ(config_.sent[0].values,
              (std::vector<std::pair<std::string, std::string>>{{"GameType", "G13_Corvell_1"}}));
    // And enough cards alone.
    player_.getLevel("userdb", "userdb")->changeStrValue("Gold", "1");
    player_.getLevel("userdb", "userdb")->changeStrValue("Card", "6");
    // Once logged in, the create request skips the hall and carries the chosen board number, 2.
    dialog_->setLoggedIn(true);
    EXPECT_TRUE(dialog_->CreateRoomButton());
    ASSERT_EQ(config_.ids(), (std::vector<int>{MSG_CREATE_SERVER, MSG_CREATE_ROOM}));
    EXPECT_EQ(config_.sent[1].value("GameNumber"), "2");
}

TEST_F(StartDialogTest, TheGameServerLoginIsRegisteredOnceAndLeadsToTheRoomRequest) {
    // Sends the login with the account and password of the base set-up; the logged-in flag waits
    // for the answer.
    ASSERT_TRUE(dialog_->InGameSrv());
    ASSERT_EQ(config_.ids(), (std::vector<int>{MSG_LOGIN}));
    EXPECT_EQ(config_.sent[0].name, "acc1");
    EXPECT_EQ(config_.sent[0].values, (std::vector<std::pair<std::string, std::string>>{
                                          {"name", "acc1"}, {"pass", "pw1"}}));
    // Registered already: the join login keeps the create handler.
    ASSERT_TRUE(dialog_->JoinGameSrv());
    EXPECT_FALSE(dialog_->isLoggedIn());
    // The answer sets the flag and sends the room request at once, without another tap.
    EXPECT_EQ(deliver(MSG_LOGIN_OK, 1, "[^userdb=[userdb=name,acc1,pid,Ann,Id,77,Card,5]^]"), 1);
    EXPECT_TRUE(dialog_->isLoggedIn());
    EXPECT_EQ(config_.ids(), (std::vector<int>{MSG_LOGIN, MSG_LOGIN, MSG_CREATE_ROOM}));
    // Both refusals give -1, unlike the refusals of a room, which keep the player on the panel.
    EXPECT_EQ(deliver(MSG_LOGIN_REFUSED, 0, ""), -1);
    EXPECT_EQ(deliver(MSG_LOGIN_REFUSED_QUIT, 0, ""), -1);
    // Tables without "userdb".
    EXPECT_EQ(deliver(MSG_LOGIN_OK, 1, "[^playerdb=[playerdb=a,1]^]"), -1);
}

TEST_F(StartDialogTest, RefusalsShowABoxAndKeepThePlayerHere) {
    struct Case {
        int id;
        const char* text;
        int boxId;
    };
    // Set up before the loop so that it notes the events sent while the refusals are handled.
    roomtest::LoadingEvents loading;
    // The refused creation opens its box with id 0, the other four with id 1.
    for (const Case& c :
         {Case{MSG_CREATE_SERVER_NONE, "Error_1", 1}, Case{MSG_JOIN_SERVER_NONE, "Error_4", 1},
          Case{MSG_CREATE_ROOM_REFUSED, "Error_2", 0}, Case{MSG_JOIN_ROOM_NOT_FOUND, "Error_4", 1},
          Case{MSG_JOIN_ROOM_REFUSED, "Error_5", 1}}) {
        EXPECT_EQ(deliver(c.id, 0, ""), 1) << c.id;
        EXPECT_EQ(XMessagebox::peekInstance()->getBoxId(), c.boxId) << c.id;
        EXPECT_TRUE(XMessagebox::peekInstance()->getRoot()->isVisible()) << c.id;
    }
    // Exactly two of these events are expected over the five refusals, so not each refusal takes
    // the loading picture away.
    EXPECT_EQ(loading.seen,
              (std::vector<std::string>{"HallEvent.REMOVE.LOADING", "HallEvent.REMOVE.LOADING"}));
    // These two do not keep the player on the panel: they answer -1 like a failed connection.
    for (int id : {MSG_CREATE_ROOM_BUSY, MSG_JOIN_ROOM_QUIT})
        EXPECT_EQ(deliver(id, 0, ""), -1) << id;
    // No game server at the address given: back to the login scene.
    EXPECT_EQ(deliver(MSG_CREATE_SERVER_OK, 3, "IPv4,127.0.0.1,PORT,1"), -1);
    EXPECT_EQ(deliver(MSG_JOIN_SERVER_OK, 3, "IPv4,127.0.0.1,PORT,1"), -1);
}

TEST_F(StartDialogTest, ACreatedOrJoinedRoomShowsTheRoomView) {
    // The creator is seated from this answer alone: seat 0, with the badge and the name taken from
    // the player's own table.
    EXPECT_EQ(deliver(MSG_CREATE_ROOM_OK, 3, "roomNumber,201234,SeatNum,0"), 1);
    EXPECT_EQ(player_.getRoomNumber(), "201234");
    ASSERT_NE(player_.getSeats(), nullptr);
    EXPECT_EQ(player_.getSeats()->getSeatNum("acc1"), 0);
    EXPECT_TRUE(layout_->isVisible());
    EXPECT_TRUE(seatBadge(0));
    EXPECT_EQ(seatName(0), "Ann");

    // The seats of the created room are removed and the view is hidden, so what follows is the
    // work of the join answer.
    player_.deleteSeats();
    room_->OpenWindow(false);
    // One bracketed record for each account at the table, ours included; our own record tells us
    // our seat, 2.
    EXPECT_EQ(deliver(MSG_JOIN_ROOM_OK, 2,
                      "[acc1=SeatNum,2,NickName,Ann,head,x,Master,false,Online,1]"
                      "[acc2=SeatNum,0,NickName,Bo,head,http://127.0.0.1:1/b.png,Master,true,"
                      "Online,1]"),
              1);
    EXPECT_TRUE(layout_->isVisible());
    EXPECT_EQ(room_->getMySeatNo(), 2);
    // Bo, the master, sits two seats on from us.
    EXPECT_EQ(seatName(2), "Bo");
    // Two of four players are present, so the invitation stays.
    EXPECT_TRUE(room_->getInviteButton()->isVisible());
}

TEST_F(OlderRoomTest, TheOlderRoomSceneShowsTheHallAndGoesBackToLoginOnAFault) {
    CCSceneList scenes;
    roomtest::RecordingScene* login = nullptr;
    // The login scene is replaced by a recording one, and the captured pointer stays null until
    // the game asks for that scene.
    scenes.setSceneMaker(CCSceneList::SceneId_Login, [&login] {
        login = hostkit::create<roomtest::RecordingScene>();
        return login;
    });
    hostkit::Scene* scene = RoomScene::createScene();
    ASSERT_NE(scene, nullptr);
    hostkit::Director::get().switchScene(scene);
    // The switch takes effect while frames run, so the current scene is read after stepping.
    driver_.step(2);
    ASSERT_EQ(driver_.scene(), scene);
    // createScene returns a plain scene with the RoomScene as its first child.
    auto* room = dynamic_cast<RoomScene*>(scene->children().at(0));
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getRoot(), nullptr);
    EXPECT_EQ(room->getRoot()->name(), "Home");
    // The room makes its own root the place for dialogs, replacing the scene given in the base
    // set-up.
    EXPECT_EQ(db_.getDialogRoot(), room->getRoot());
    ASSERT_NE(room->getHall(), nullptr);
    EXPECT_EQ(room->childByTag(RoomScene::kHallTag), room->getHall());
    // The scheduled pump and the hall are in place from opening, while the start panel has not
    // been made.
    EXPECT_TRUE(room->isScheduled(TypeScene::kPumpKey));
    EXPECT_EQ(room->getStartDialog(), nullptr);
    EXPECT_TRUE(room->initDesk());
    EXPECT_TRUE(room->initButton());
    // A result of 1 leaves the room where it is, so no login scene has been made.
    EXPECT_TRUE(room->InAnalogMessage(1));
    EXPECT_EQ(login, nullptr);
    // A result of -1 asks for the login scene, though the call itself still returns true; the step
    // after it lets the switch happen.
    EXPECT_TRUE(room->InAnalogMessage(-1));
    driver_.step();
    EXPECT_NE(login, nullptr);
    EXPECT_EQ(driver_.scene(), login);
}

} // namespace
