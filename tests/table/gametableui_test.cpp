// The table screen alone on a running scene, over a seat registry of the test's own and a link
// that records what it is asked to send: the layout, the seats at their mapped views, ready,
// the exit prompts, the mode check on entry, the cost notice, the auto-agree timer, the
// arranging states, the round screens' steps without their hosted screens, and the bus.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/ChatLayer.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "GameTable/GPoker/PokerCard.h"
#include "GameTable/GPoker/SpecialCardUI.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "lobby/LobbyScene.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "table/CardText.h"
#include "table/TableFixture.h"
#include "table/TableScreenView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using GPoker::GameTableUI;
using GPoker::PlayerUI;
using Lines = std::vector<std::string>;

// Three seats: ann (the player) at logical seat 1, the owner cy at 0 and bob at 2, offline.
const char* const kSeats =
    "[ann=SeatNum,1,NickName,Ann,head,http://127.0.0.1:1/ann.png,Master,false,Online,1,"
    "TRPToNow,5,StartType,0,UserID,71,strIPAddr,10.0.0.1]"
    "[cy=SeatNum,0,NickName,Cy,head,http://127.0.0.1:1/cy.png,Master,true,Online,1,TRPToNow,-3,"
    "StartType,1,UserID,73,strIPAddr,10.0.0.3]"
    "[bob=SeatNum,2,NickName,Bob,head,http://127.0.0.1:1/bob.png,Master,false,Online,0,"
    "TRPToNow,0,StartType,0,UserID,72,strIPAddr,10.0.0.2]";

class GameTableUITest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        player_.setAccount("ann");
        player_.setRoomNumber("201234");
        player_.setRoomText("201234");
        player_.setRoundALL(10);
        servedRoom("201234", "G13_Corvell_2");
        RoomLogic::getSingletonPtr()->setGameMode(3);
        seatAll(kSeats);
    }
    void TearDown() override {
        if (screen_ != nullptr)
            screen_->removeFromParent();
        screen_ = nullptr;
        driver_.step();
        RoomLogic::getSingletonPtr()->clearMode();
        db_.setDialogRoot(nullptr);
    }

    // The record of the game server the link is connected to.
    void servedRoom(const std::string& room, const std::string& type) {
        auto* server = new Levels();
        server->insert("GameRoom", room);
        server->insert("GameType", type);
        config_.setCurrentGameSrv(server);
    }
    void seatAll(const std::string& text) {
        auto* table = new LevelManage();
        ASSERT_TRUE(table->setBuffer(text.c_str(), true, BUFFER_TEXT));
        ASSERT_TRUE(player_.makeSeats()->insertPlayer(table));
    }
    Levels* record(const std::string& account) { return player_.getSeats()->getPlayer(account); }

    GameTableUI* open() {
        auto* made = dynamic_cast<GameTableUI*>(ObjGPoker::createTable());
        EXPECT_NE(made, nullptr);
        if (made != nullptr)
            scene_->add(made);
        screen_ = made;
        driver_.step();
        return made;
    }

    std::string seat(int view) const { return tabletest::seatLine(*screen_, view); }
    Lines seats() const { return tabletest::seatLines(*screen_); }
    Lines sentIds() const {
        Lines out;
        for (const tabletest::Sent& s : config_.sent)
            out.push_back(std::to_string(s.id) + " " + s.name);
        return out;
    }
    void tap(hostkit::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(node)));
        driver_.step();
    }
    GamePromptLayer* prompt() const {
        return dynamic_cast<GamePromptLayer*>(scene_->childByName(GameTableUI::kQuitPromptName));
    }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }
    static bool played(const std::string& file) {
        const Lines effects = hktest::playedEffects();
        return std::any_of(effects.begin(), effects.end(), [&](const std::string& e) {
            return e.size() >= file.size() &&
                   e.compare(e.size() - file.size(), file.size(), file) == 0;
        });
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hostkit::Scene* scene_ = nullptr;
    tabletest::RecordingConfig config_;
    cPlayer player_;
    DBConfig db_;
    GameTableUI* screen_ = nullptr;
};

// Every widget the screen and its seat widgets look up is in the layout, with its pictures.
TEST_F(GameTableUITest, LayoutHoldsEverySeatAndButton) {
    hostkit::clearLog();
    hostkit::RefPtr<hostkit::Node> root(hostkit::LayoutLoader::load(GameTableUI::kLayout));
    ASSERT_NE(root.get(), nullptr);
    hostkit::Node* base = root->childByName("base");
    ASSERT_NE(base, nullptr);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        hostkit::Node* layout = base->childByName("wanjia" + std::to_string(n));
        ASSERT_NE(layout, nullptr);
        for (const char* name : {"biankuang", "touxiang", "Sprite", "zhunbei", "name", "jifen",
                                 "jifenshu", "liaotian", "hua", "zhuangtai", "RecordNode"})
            EXPECT_NE(layout->findByName(name), nullptr) << name;
        EXPECT_NE(dynamic_cast<hostkit::BitmapText*>(layout->findByName("jifen")->findByName(
                      "shuzi_biandong" + std::to_string(n))),
                  nullptr);
        EXPECT_NE(dynamic_cast<hostkit::Text*>(layout->findByName("name")), nullptr);
        EXPECT_NE(dynamic_cast<hostkit::BitmapText*>(layout->findByName("jifenshu")), nullptr);
    }
    EXPECT_NE(dynamic_cast<hostkit::Button*>(base->findByName("yaoqing")), nullptr);
    for (const char* name : {"zhunbei", "liaotian", "tuichu", "shezhi"})
        EXPECT_NE(dynamic_cast<hostkit::Button*>(base->childByName(name)), nullptr) << name;
    for (const std::string& line : hostkit::logLines())
        EXPECT_EQ(line.find("picture"), std::string::npos) << line;
}

// Cy (seat 0) sits at view 3 of a three-seat table, bob (seat 2) at view 1; view 2 stays empty.
TEST_F(GameTableUITest, SeatsShowAtTheirViewsWithNamesScoresOwnerReadinessAndState) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(seats(), (Lines{"Ann 5", "Bob 0 State_04 grey", "hidden", "Cy -3 owner ready"}));
    EXPECT_TRUE(table->getInviteButton()->isVisible()) << "bob is offline: the table is not full";
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    EXPECT_EQ(table->getSeatWidget(1)->GetUserAccount(), "bob");
    EXPECT_EQ(table->getSeatWidget(3)->getUserID(), "73");
    EXPECT_EQ(table->getSeatWidget(3)->getIPAddress(), "10.0.0.3");
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(
            table->getPanel()->findByName("shuzi_biandong" + std::to_string(n))->isVisible());
    // The seat widget lives beside its layout, at the layout's z order.
    PlayerUI* own = table->getSeatWidget(0);
    EXPECT_EQ(own->parent(), own->getSeatLayout()->parent());
    EXPECT_EQ(own->localZ(), own->getSeatLayout()->localZ());
    EXPECT_NE(hostkit::SpriteFrameCache::get().find("S14.png"), nullptr) << "the card sheet";
    EXPECT_TRUE(sentIds().empty()) << "the room is served here: no leave";

    table->removeUser(3);
    table->setUserOutLine(0);
    table->setUserName(1, "Bobby");
    table->setUserMoney(1, 12);
    table->showUserReady(0, true);
    table->addUser(7, "zed", "", "Zed", 1, false, false, "", "", GPoker::eUserOnline);
    EXPECT_EQ(seats(), (Lines{"Ann 5 ready grey", "Bobby 12 State_04 grey", "hidden", "hidden"}));
    table->clearUsersMoney();
    EXPECT_EQ(seats(), (Lines{"Ann 0 ready grey", "Bobby 0 State_04 grey", "hidden", "hidden"}));

    screen_->removeFromParent();
    screen_ = nullptr;
    driver_.step();
    EXPECT_EQ(hostkit::SpriteFrameCache::get().find("S14.png"), nullptr);
}

// Ready sends 20001 once with the account; back in a running round it only hides the button;
// without its template nothing goes. After ready the invitation stays away.
TEST_F(GameTableUITest, ReadyButton) {
    record("bob")->changeIntValue("Online", 1);
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->getReadyButton()->isVisible()) << "a full table";
    tap(table->getReadyButton());
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    EXPECT_TRUE(table->getSelfReady());
    ASSERT_EQ(sentIds(), (Lines{"20001 ann"}));
    EXPECT_EQ(config_.sent[0].record->getStrValue("Account"), "ann");
    EXPECT_TRUE(played("click02.wav"));
    EXPECT_FALSE(table->ShowInvitation(true));
    EXPECT_FALSE(table->getInviteButton()->isVisible());

    table->setSelfReady(false);
    table->showReadyButton(true);
    config_.setResumeAnswer(new sLevelManage());
    tap(table->getReadyButton());
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    EXPECT_FALSE(table->getSelfReady());
    EXPECT_EQ(config_.sent.size(), 1u) << "nothing while the resume answer is cached";

    config_.setResumeAnswer(nullptr);
    db_.getdatatoS()->delLevels("PublicMsgPak");
    table->showReadyButton(true);
    tap(table->getReadyButton());
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    EXPECT_EQ(config_.sent.size(), 1u);
}

struct ExitCase {
    const char* name;
    bool inGame;
    int othersOnline;   // besides the player
    const char* prompt; // nullptr: none, the leave request instead
};

// In a round the exit button asks first: "Question_7" with others online, "Question_5" alone;
// a second press while the prompt is up adds nothing; no sends nothing, yes asks to dissolve.
// Outside a round it leaves at once and forgets the resume answer.
TEST_F(GameTableUITest, ExitButton) {
    const ExitCase cases[] = {{"in a round with others", true, 2, "Question_7"},
                              {"in a round alone", true, 0, "Question_5"},
                              {"between rounds", false, 2, nullptr}};
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        record("cy")->changeIntValue("Online", c.othersOnline > 0 ? 1 : 0);
        record("bob")->changeIntValue("Online", c.othersOnline > 1 ? 1 : 0);
        GameTableUI* table = open();
        ASSERT_NE(table, nullptr);
        table->setIsInGame(c.inGame);
        config_.sent.clear();
        config_.setResumeAnswer(new sLevelManage());
        tap(table->getExitButton());
        if (c.prompt == nullptr) {
            EXPECT_EQ(prompt(), nullptr);
            EXPECT_EQ(sentIds(), (Lines{"10400 ann"}));
            EXPECT_EQ(config_.getResumeAnswer(), nullptr);
        } else {
            ASSERT_NE(prompt(), nullptr);
            EXPECT_EQ(prompt()->getContentText()->text(), text(c.prompt));
            EXPECT_EQ(prompt()->getPromptType(), MSG_DISSOLVE);
            EXPECT_TRUE(prompt()->isTwoButtons());
            EXPECT_NE(config_.getResumeAnswer(), nullptr);
            tap(table->getExitButton());
            size_t prompts = 0;
            for (hostkit::Node* child : scene_->children())
                prompts += dynamic_cast<GamePromptLayer*>(child) != nullptr;
            EXPECT_EQ(prompts, 1u);
            tap(prompt()->findByName("Button_1")); // no
            driver_.advance(0.3);
            EXPECT_EQ(prompt(), nullptr);
            EXPECT_TRUE(sentIds().empty());
            tap(table->getExitButton());
            tap(prompt()->findByName("Button_2")); // yes
            driver_.advance(0.3);
            EXPECT_EQ(sentIds(), (Lines{"10500 ann"}));
        }
        screen_->removeFromParent();
        screen_ = nullptr;
        driver_.step();
    }
}

struct ModeCase {
    const char* name;
    const char* serverRoom; // "" : no game server record
    const char* serverType;
    int tableSize;
    bool leaves;
};

// On entry a room the connected server does not serve, or of another table size, is left at
// once; the hall counts the mismatch and the resume answer goes.
TEST_F(GameTableUITest, ModeCheckOnEntry) {
    const ModeCase cases[] = {
        {"served", "209999", "G13_Corvell_2", 3, false},
        {"another server's prefix", "309999", "G13_Corvell_2", 3, true},
        {"another table size", "209999", "G13_Corvell_3", 3, true},
        {"a four-seat table of a three-seat server", "209999", "G13_Corvell_2", 4, true},
        {"no server record", "", "", 3, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.serverRoom)
            servedRoom(c.serverRoom, c.serverType);
        else
            config_.setCurrentGameSrv(nullptr);
        RoomLogic::getSingletonPtr()->setGameMode(c.tableSize);
        config_.setResumeAnswer(new sLevelManage());
        config_.sent.clear();
        const int before = config_.getModeMismatchCount();
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(sentIds(), c.leaves ? Lines{"10400 ann"} : Lines{});
        EXPECT_EQ(config_.getModeMismatchCount(), before + c.leaves);
        EXPECT_EQ(config_.getResumeAnswer() == nullptr, c.leaves);
        screen_->removeFromParent();
        screen_ = nullptr;
        driver_.step();
    }
    config_.setResumeAnswer(nullptr);
}

// The dissolve vote is agreed to 300 s after it started, prompt or not; stopping it sends
// nothing; the screen going stops it too.
TEST_F(GameTableUITest, AutoAgreeAfter300Seconds) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    table->startScheduleAgreeClientClose();
    auto* vote = hostkit::create<hostkit::Node>();
    scene_->add(vote, 0, GameTableUI::kVotePromptName);
    driver_.advance(299.9);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_NE(scene_->childByName(GameTableUI::kVotePromptName), nullptr);
    driver_.advance(0.1);
    EXPECT_EQ(sentIds(), (Lines{"10511 ann"}));
    EXPECT_EQ(scene_->childByName(GameTableUI::kVotePromptName), nullptr);

    config_.sent.clear();
    table->startScheduleAgreeClientClose();
    driver_.advance(300);
    EXPECT_EQ(sentIds(), (Lines{"10511 ann"})) << "also when the prompt is already gone";

    config_.sent.clear();
    table->startScheduleAgreeClientClose();
    driver_.advance(100);
    table->closeScheduleAgreeClientClose();
    driver_.advance(300);
    table->startScheduleAgreeClientClose();
    screen_->removeFromParent();
    screen_ = nullptr;
    driver_.advance(301);
    EXPECT_TRUE(sentIds().empty());
}

// The first round's cost rises 300 points over 2 s, fading, and goes; not after a return.
TEST_F(GameTableUITest, CostNoticeRisesAndGoes) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    const size_t before = scene_->children().size();
    table->showUseCard(1, 0);
    ASSERT_EQ(scene_->children().size(), before + 1);
    hostkit::Node* notice = scene_->children().back();
    hostkit::RefPtr<hostkit::Node> keep(notice);
    EXPECT_EQ(notice->position(), hostkit::Point(575, 105));
    ASSERT_EQ(notice->children().size(), 2u);
    Lines shown;
    for (hostkit::Node* plate : notice->children()) {
        auto* sprite = dynamic_cast<hostkit::Sprite*>(plate);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->pictureName(), "home/Roomcard_02.png");
        ASSERT_EQ(plate->children().size(), 2u);
        auto* icon = dynamic_cast<hostkit::Sprite*>(plate->children()[0]);
        auto* count = dynamic_cast<hostkit::BitmapText*>(plate->children()[1]);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(icon->position(), hostkit::Point(27, 27));
        EXPECT_EQ(count->position(), hostkit::Point(80, 40));
        EXPECT_EQ(count->fontFile(), "fnt/shuzi02.fnt");
        shown.push_back(std::to_string(int(plate->position().x)) + " " + icon->pictureName() + " " +
                        count->text());
    }
    EXPECT_EQ(shown, (Lines{"-75 home/Roomcard_01.png -1", "80 home/Gold_01.png -0"}));
    driver_.advance(1.0);
    EXPECT_EQ(notice->position(), hostkit::Point(575, 255));
    EXPECT_LT(notice->children()[0]->children()[1]->opacity(), 255);
    driver_.advance(1.0);
    EXPECT_EQ(notice->parent(), nullptr);
    EXPECT_EQ(notice->position(), hostkit::Point(575, 405));

    config_.setResumeAnswer(new sLevelManage());
    table->showUseCard(2, 30);
    EXPECT_EQ(scene_->children().size(), before);
    config_.setResumeAnswer(nullptr);
}

// The arranging states: done, reported states (kept in the record once), offline; the own
// acceptance takes the overlays down; refusals show their toasts.
TEST_F(GameTableUITest, ArrangingStatesAndRefusals) {
    record("bob")->changeIntValue("Online", 1);
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    LoadingLayer::createLoading(scene_, "loading", "loading.png");
    ASSERT_NE(ReconnectLoading::create(scene_), nullptr);
    table->OperatorCardSuccess(1);
    EXPECT_EQ(scene_->childByTag(LoadingLayer::kLoadingTag), nullptr);
    driver_.advance(0.5);
    EXPECT_EQ(scene_->childByName(ReconnectLoading::kName), nullptr) << "faded out";
    table->OperatorCardSuccess(3, 3);
    table->OperatorCardSuccess(3, 2);
    EXPECT_EQ(record("cy")->getIntValue("MchState"), 3) << "the first state stays";
    record("bob")->changeIntValue("Online", 0);
    table->OperatorCardSuccess(1, 1);
    EXPECT_EQ(seats(), (Lines{"Ann 5", "Bob 0 State_04 grey", "hidden", "Cy -3 owner State_02"}));
    table->OperatorCardSuccess(9, 1);
    table->OperatorCardSuccess(-1);

    const std::pair<int, const char*> refusals[] = {{MSG_ARRANGE_REFUSED, "GAME_5"},
                                                    {MSG_ARRANGE_REFUSED_OTHER, "GAME_6"}};
    for (const auto& [id, key] : refusals) {
        LoadingLayer::createLoading(scene_, "loading", "loading.png");
        table->OperatorCardFailed(id);
        driver_.step();
        EXPECT_EQ(scene_->childByTag(LoadingLayer::kLoadingTag), nullptr);
        auto* tip = dynamic_cast<CCommonTips*>(table->childByName("Tag_commontip"));
        ASSERT_NE(tip, nullptr) << key;
        auto* label = dynamic_cast<hostkit::Text*>(
            tip->getWidget()->childByName("Image_1")->childByName("Label_2"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text(key));
    }
}

// Deal and showdown without their hosted screens: overlays close, the new-round sound plays,
// the seats move aside and show their states; a hand that is not 13 cards opens nothing.
TEST_F(GameTableUITest, DealAndShowdownSteps) {
    record("bob")->changeIntValue("Online", 1);
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    PlayerUI* own = table->getSeatWidget(0);
    tap(table->getPanel()->childByName("liaotian"));
    ASSERT_NE(table->getChatPanel(), nullptr);
    EXPECT_TRUE(table->getChatPanel()->isVisible());
    EXPECT_EQ(table->getChatPanel()->localZ(), GameTableUI::kChatZ);
    tap(table->getSetButton());
    ASSERT_NE(table->childByName(GameTableUI::kSetLayerName), nullptr);
    // The popup over everything, as a player's tap on the avatar opens it.
    own->HeadClick(nullptr, hostkit::TouchPhase::Ended);
    ASSERT_NE(own->parent()->childByName(GameTableUI::kPlayerInfoName), nullptr);

    MY_DEAL deal;
    deal.seat = 1;
    deal.cards = tabletest::cards("AS KS QS JS 10S 9H 9D 5C 5H 4H 3C 2C 7D");
    table->ShowHandCardList(&deal, false);
    driver_.step();
    EXPECT_EQ(own->parent()->childByName(GameTableUI::kPlayerInfoName), nullptr);
    EXPECT_FALSE(table->getChatPanel()->isVisible());
    EXPECT_EQ(table->childByName(GameTableUI::kSetLayerName), nullptr);
    EXPECT_TRUE(played("new.mp3"));

    const hostkit::Point home = own->getSeatLayout()->position();
    const hostkit::Point top = table->getSeatWidget(2)->getSeatLayout()->position();
    const hostkit::Point side = table->getSeatWidget(3)->getSeatLayout()->position();
    std::unordered_map<std::string, MY_DEAL> hands = {{"ann", deal}};
    record("bob")->changeIntValue("Online", 0);
    table->ShowGameResult(1, &hands, new sLevelManage(), false);
    EXPECT_EQ(own->getSeatLayout()->position(), hostkit::Point(home.x - 220, home.y));
    EXPECT_EQ(table->getSeatWidget(2)->getSeatLayout()->position(),
              hostkit::Point(top.x + 220, top.y));
    EXPECT_EQ(table->getSeatWidget(3)->getSeatLayout()->position(), side) << "the others stay";
    EXPECT_EQ(seats(),
              (Lines{"Ann 5 State_01", "Bob 0 State_04 grey", "hidden", "Cy -3 owner State_01"}));
    EXPECT_FALSE(table->getIsOnCompare());
    // A short hand is corrupt: nothing reads past its end, the record is freed.
    hands["ann"].cards.pop_back();
    table->ShowGameResult(1, &hands, new sLevelManage(), false);
    deal.cards.pop_back();
    table->ShowHandCardList(&deal, false);
    table->ShowHandCardList(nullptr, false);
    EXPECT_EQ(table->getArrangement(), nullptr);
    EXPECT_EQ(table->getShowdown(), nullptr);

    Singleton<EventControllerDispatcher>::mSingleton->TriggerEvent("RESUME_PALY_POSITION_EVENT",
                                                                   hostkit::Value(false));
    EXPECT_EQ(own->getSeatLayout()->position(), home);
}

// A showdown that cannot be made (its layout does not load) leaves no screen, and the score
// record handed over with the request is freed.
TEST_F(GameTableUITest, AShowdownThatCannotBeMadeFreesItsRecord) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    hostkit::Files& files = hostkit::Files::get();
    const std::string junk = "{ not a layout";
    ASSERT_TRUE(files.writeWhole("Game03.csb", junk.data(), junk.size()));
    const std::vector<std::string> saved = files.searchPaths();
    std::vector<std::string> paths = saved;
    paths.insert(paths.begin(), files.writablePath());
    files.setSearchPaths(paths);
    MY_DEAL deal;
    deal.seat = 1;
    deal.cards = tabletest::cards("AS KS QS JS 10S 9H 9D 5C 5H 4H 3C 2C 7D");
    std::unordered_map<std::string, MY_DEAL> hands = {{"ann", deal}};
    auto* scores = new sLevelManage();
    ASSERT_TRUE(scores->setBuffer("[^ann=[SettlePoint=PointAll,1,PointTotal,1]^]", true));
    hostkit::clearMessageBoxes();
    table->ShowGameResult(1, &hands, scores, false);
    files.setSearchPaths(saved);
    EXPECT_EQ(table->getShowdown(), nullptr);
    EXPECT_FALSE(table->getIsOnCompare());
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
}

// The bus: scores added by the showdown, the voice-playing sign by account, the round counter.
TEST_F(GameTableUITest, BusListeners) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    Lines raised;
    std::vector<EventArg> tokens;
    for (const char* name : {"CHANGE.GAME.NUM.EVENT", "RESET.GAME.NUM.EVENT"}) {
        const std::string event = name;
        tokens.push_back(bus.AddEventListener(event, [&raised, event](hostkit::Value v) {
            raised.push_back(event + " " + std::to_string(v.asValueMap().at("gameNum").asInt()));
        }));
    }
    bus.TriggerEvent("GAMEINFO.SCORE",
                     hostkit::Value(hostkit::ValueMap{{"seat", 3}, {"score", 17}}));
    bus.TriggerEvent("GAMEINFO.SCORE",
                     hostkit::Value(hostkit::ValueMap{{"seat", 2}, {"score", 9}}));
    EXPECT_EQ(seat(3), "Cy 17 owner ready");
    EXPECT_EQ(seat(2), "hidden");

    hostkit::Node* sign = table->getSeatWidget(3)->getSeatLayout()->findByName("RecordNode");
    bus.TriggerEvent("StartPlayAudio", hostkit::Value(hostkit::ValueMap{{"uid", "cy"}}));
    EXPECT_TRUE(sign->isVisible());
    bus.TriggerEvent("StartPlayAudio", hostkit::Value(hostkit::ValueMap{{"uid", "zed"}}));
    EXPECT_FALSE(table->getSeatWidget(0)->getSeatLayout()->findByName("RecordNode")->isVisible())
        << "an unseated player is nobody's seat";
    bus.TriggerEvent("StopPlayAduio", hostkit::Value(hostkit::ValueMap{{"uid", "cy"}}));
    EXPECT_FALSE(sign->isVisible());

    table->getController()->setGameNum(4);
    bus.TriggerEvent("CLEAR.GAME.NUM.EVENT", hostkit::Value());
    EXPECT_EQ(table->getController()->getGameNum(), 0);
    table->setRoomNum(3);
    table->resetRoomNum();
    EXPECT_EQ(raised, (Lines{"CHANGE.GAME.NUM.EVENT 3", "RESET.GAME.NUM.EVENT 1"}));
    for (const EventArg& t : tokens)
        bus.RemoveEventListener(t.name, t.type, t.index);
}

// Back to ready after a room: the final result goes, the owner frames follow the records, the
// copy table is fresh, the scores restart and the round counter hides.
TEST_F(GameTableUITest, NextRoomAfterTheFinalResult) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    table->setIsInGame(true);
    table->setSelfReady(true);
    scene_->add(hostkit::create<hostkit::Node>(), 0, GameTableUI::kFinalResultName);
    record("cy")->changeStrValue("Master", "false");
    record("ann")->changeStrValue("Master", "true");
    record("bob")->changeIntValue("TRPToNow", 40);
    player_.getSeats()->getCopyTable()->delLevels("bob");
    Lines raised;
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    EventArg token = bus.AddEventListener("RESET.GAME.NUM.EVENT",
                                          [&raised](hostkit::Value) { raised.push_back("reset"); });
    bus.TriggerEvent("RESET.GAME.CONTINUE.EVENT", hostkit::Value());
    bus.RemoveEventListener(token.name, token.type, token.index);
    EXPECT_EQ(scene_->childByName(GameTableUI::kFinalResultName), nullptr);
    EXPECT_FALSE(table->getIsInGame());
    EXPECT_FALSE(table->getSelfReady());
    EXPECT_EQ(seats(), (Lines{"Ann 0 owner", "Bob 0 State_04 grey", "hidden", "Cy 0 ready"}));
    ASSERT_NE(player_.getSeats()->getCopyTable()->getLevels("bob"), nullptr);
    EXPECT_EQ(raised, (Lines{"reset"}));
    EXPECT_TRUE(table->getInviteButton()->isVisible());
}

// Leaving the table clears the room from the player and drops the seat registry.
TEST_F(GameTableUITest, ExitRoomForgetsTheRoom) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    player_.setHorseCard("S14.png");
    player_.setIsRoundEND(true);
    table->setSelfReady(true);
    table->exitRoom();
    EXPECT_FALSE(table->getSelfReady());
    EXPECT_EQ(player_.getRoomNumber(), "nullptr");
    EXPECT_EQ(player_.getRoomText(), "nullptr");
    EXPECT_EQ(player_.getHorseCard(), "");
    EXPECT_EQ(player_.getRoundALL(), 0);
    EXPECT_FALSE(player_.getIsRoundEND());
    EXPECT_EQ(player_.getSeats(), nullptr);
}

// Invite shares the room link; chat flips its panel; settings open once; a quick phrase shows
// its bubble with both sounds.
TEST_F(GameTableUITest, InviteChatSettingsAndPhrases) {
    const std::string s = "Ljava/lang/String;";
    Levels* group = new Levels();
    group->insert("javaStr", "org/hostkit/cpp/AppActivity");
    LevelManage script;
    script.insert("Config", group);
    ASSERT_EQ(config_.setConfig(&script), 1);
    hostkit::JavaBridge::get().declareStatic("org/hostkit/cpp/AppActivity", "requestShareToWX",
                                             "(" + s + s + s + s + ")V", hostkit::JavaValue());
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    tap(table->getInviteButton());
    EXPECT_TRUE(played("click02.wav"));
    const Lines java = hktest::javaCalls();
    ASSERT_EQ(java.size(), 1u);
    EXPECT_EQ(java[0].rfind("requestShareToWX(", 0), 0u) << java[0];
    EXPECT_NE(java[0].find("\"res/icon.png\""), std::string::npos);

    hostkit::Node* chat = table->getPanel()->childByName("liaotian");
    tap(chat);
    ASSERT_NE(dynamic_cast<GPoker::ChatLayer*>(table->getChatPanel()), nullptr);
    hostkit::Node* panel = table->getChatPanel();
    table->getChatPanel()->setVisible(false);
    tap(chat);
    EXPECT_EQ(table->getChatPanel(), panel);
    EXPECT_TRUE(panel->isVisible());

    tap(table->getSetButton());
    EXPECT_TRUE(played("click01.mp3"));
    hostkit::Node* dialog = table->childByName(GameTableUI::kSetLayerName);
    ASSERT_NE(dialog, nullptr);
    table->OpenSetLayer(nullptr, hostkit::TouchPhase::Ended);
    size_t dialogs = 0;
    for (hostkit::Node* child : table->children())
        dialogs += child->name() == GameTableUI::kSetLayerName;
    EXPECT_EQ(dialogs, 1u);

    table->UserChart(3, 2, 2);
    EXPECT_TRUE(table->getSeatWidget(3)->getSeatLayout()->findByName("liaotian")->isVisible());
    EXPECT_TRUE(played("chat_2_woman.wav"));
    EXPECT_TRUE(played("word2.mp3"));
    table->UserChart(7, 2, 1);
    EXPECT_FALSE(played("chat_2_man.wav")) << "no seat 7";
}

// The arrangement screen goes while a finger is on it: on a fan card, on a row, on the special
// hand's confirm, or the whole table screen goes; the touch then ends on nothing. A deal cut
// short by the showdown adds no card afterwards.
TEST_F(GameTableUITest, TheArrangementGoesDuringATouchOrADeal) {
    record("bob")->changeIntValue("Online", 1);
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    MY_DEAL deal;
    deal.seat = 1;
    deal.specialType = 4;
    deal.cards = tabletest::cards("AS KH QD JC 10S 9H 8D 7C 6S 5H 4D 3C 2S");
    std::unordered_map<std::string, MY_DEAL> hands = {{"ann", deal}};
    auto& events = hostkit::Director::get().events();
    auto fanCard = [&] {
        GPoker::CardListBoard* fan = table->getArrangement()->getCardList();
        const GPoker::PokerCard* card = fan->cards().at(2).get();
        return fan->toWorldSpace(hostkit::Point(card->position().x + 20, card->position().y + 60));
    };
    const std::function<hostkit::Point()> touched[] = {
        fanCard,
        [&] {
            return hktest::FrameDriver::centreOf(
                table->getArrangement()->getBase()->findByName("toudao"));
        },
        [&] {
            GPoker::CardUI* ui = table->getArrangement();
            EXPECT_TRUE(driver_.tap(
                hktest::FrameDriver::centreOf(ui->getBase()->findByName("specialCard"))));
            for (hostkit::Node* child : ui->children())
                if (auto* dialog = dynamic_cast<GPoker::SpecialCardUI*>(child))
                    return hktest::FrameDriver::centreOf(dialog->findByName("queding"));
            ADD_FAILURE() << "no special-hand dialog";
            return hostkit::Point();
        }};
    for (const auto& where : touched) {
        table->ShowHandCardList(&deal, false);
        driver_.advance(1.5);
        ASSERT_NE(table->getArrangement(), nullptr);
        const hostkit::Point at = where();
        ASSERT_TRUE(events.touchBegan(at));
        table->ShowGameResult(1, &hands, new sLevelManage(), false);
        EXPECT_EQ(table->getArrangement(), nullptr);
        events.touchMoved(at);
        events.touchEnded(at);
        driver_.step();
    }
    EXPECT_TRUE(config_.sent.empty());

    table->ShowHandCardList(&deal, false);
    driver_.advance(0.35);
    table->ShowGameResult(1, &hands, new sLevelManage(), false);
    driver_.advance(1.5);
    EXPECT_EQ(table->getArrangement(), nullptr);

    table->ShowHandCardList(&deal, false);
    driver_.advance(1.5);
    const hostkit::Point at = fanCard();
    ASSERT_TRUE(events.touchBegan(at));
    screen_->removeFromParent();
    screen_ = nullptr;
    events.touchEnded(at);
    driver_.step();
}

// The exit prompt asks about the table it was opened on: when that table goes (the room closed
// or dissolved under it, the game server lost) the prompt goes with it, and no dissolve request
// leaves from the hall.
TEST_F(GameTableUITest, TheExitPromptGoesWithItsTable) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    table->setIsInGame(true);
    tap(table->getExitButton());
    ASSERT_NE(prompt(), nullptr);
    const hostkit::Point yes = hktest::FrameDriver::centreOf(prompt()->findByName("Button_2"));
    config_.sent.clear();
    screen_->removeFromParent();
    screen_ = nullptr;
    driver_.step();
    EXPECT_EQ(prompt(), nullptr);
    driver_.tap(yes);
    driver_.advance(0.3);
    EXPECT_TRUE(sentIds().empty());
}

// Seats the table does not have, a seat whose layout is missing, and bus values of the wrong
// shape change nothing and read nothing out of place; also once the screen went.
TEST_F(GameTableUITest, SeatsOutOfPlaceAndBadBusValues) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    const Lines before = seats();
    for (int view : {-1, 4, 99, -10000000}) {
        SCOPED_TRACE(view);
        table->addUser(view, "zed", "", "Zed", 1, true, true, "", "", GPoker::eUserOffline);
        table->removeUser(view);
        table->setUserOutLine(view);
        table->setUserName(view, "Zed");
        table->setUserMoney(view, 9);
        table->showUserReady(view, true);
        table->UserChart(view, 1, 1);
        table->OperatorCardSuccess(view);
        table->OperatorCardSuccess(view, 3);
        table->resetToReady(view);
        table->ShowInvitation(true);
        EXPECT_EQ(seats()[0], "Ann 5");
    }
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    const hostkit::Value bad[] = {hostkit::Value(),
                                  hostkit::Value("x"),
                                  hostkit::Value(7),
                                  hostkit::Value(hostkit::ValueMap{{"seat", "x"}, {"score", 3}}),
                                  hostkit::Value(hostkit::ValueMap{{"seat", 99}, {"score", 3}}),
                                  hostkit::Value(hostkit::ValueMap{{"uid", 3}})};
    for (const hostkit::Value& v : bad) {
        bus.TriggerEvent("GAMEINFO.SCORE", v);
        bus.TriggerEvent("RESUME_PALY_POSITION_EVENT", v);
        bus.TriggerEvent("StartPlayAudio", v);
        bus.TriggerEvent("StopPlayAduio", v);
    }
    screen_->removeFromParent();
    screen_ = nullptr;
    driver_.step();
    for (const hostkit::Value& v : bad) {
        bus.TriggerEvent("GAMEINFO.SCORE", v);
        bus.TriggerEvent("RESUME_PALY_POSITION_EVENT", v);
        bus.TriggerEvent("RESET.GAME.CONTINUE.EVENT", v);
        bus.TriggerEvent("CLEAR.GAME.NUM.EVENT", v);
    }
}

// A table size this client does not have (a server of five seats): no seat record is drawn
// over the own seat, and a reported state is kept by nobody but its own player.
TEST_F(GameTableUITest, ATableSizeWithoutSeatsDrawsNobodyOnTheOwnSeat) {
    servedRoom("201234", "G13_Corvell_4");
    RoomLogic::getSingletonPtr()->setGameMode(5);
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(seats(), (Lines{"hidden", "hidden", "hidden", "hidden"}));
    table->getSeatWidget(0)->setVisible(true);
    table->resetMaster();
    table->OperatorCardSuccess(0, 3);
    EXPECT_EQ(record("cy")->getIntValue("MchState"), LEVELS_NO_VALUE);
    EXPECT_EQ(record("bob")->getIntValue("MchState"), LEVELS_NO_VALUE);
    EXPECT_EQ(seat(0).find("owner"), std::string::npos) << seat(0);
    EXPECT_EQ(seat(0).find("grey"), std::string::npos) << seat(0);
}

// The next room with the seat table copy failing (the registry gone): the internal-fault box,
// and the rest of the reset still happens.
TEST_F(GameTableUITest, TheNextRoomWithoutSeatCopyShowsTheFaultAndGoesOn) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    table->setIsInGame(true);
    player_.deleteSeats();
    Lines raised;
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    EventArg token = bus.AddEventListener("RESET.GAME.NUM.EVENT",
                                          [&raised](hostkit::Value) { raised.push_back("reset"); });
    hostkit::clearMessageBoxes();
    bus.TriggerEvent("RESET.GAME.CONTINUE.EVENT", hostkit::Value());
    bus.RemoveEventListener(token.name, token.type, token.index);
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
    EXPECT_EQ(raised, (Lines{"reset"}));
    EXPECT_FALSE(table->getIsInGame());
}

// A layout without the seat layout "wanjia3": view seat 2 has no widget, and everything asked of
// it does nothing; the showdown still opens, with the origin for that seat's position.
TEST_F(GameTableUITest, ASeatWithoutItsLayoutHasNoWidget) {
    hostkit::Files& files = hostkit::Files::get();
    std::string layout = files.readText(GameTableUI::kLayout);
    const size_t at = layout.find("\"wanjia3\"");
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, 9, "\"wanjiaX\"");
    ASSERT_TRUE(files.writeWhole(GameTableUI::kLayout, layout.data(), layout.size()));
    const std::vector<std::string> saved = files.searchPaths();
    std::vector<std::string> paths = saved;
    paths.insert(paths.begin(), files.writablePath());
    files.setSearchPaths(paths);
    RoomLogic::getSingletonPtr()->setGameMode(4);
    servedRoom("201234", "G13_Corvell_3");
    record("bob")->changeIntValue("Online", 1);
    GameTableUI* table = open();
    files.setSearchPaths(saved);
    files.remove(files.writablePath() + GameTableUI::kLayout);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(seats(), (Lines{"Ann 5", "Bob 0", "<no widget>", "Cy -3 owner ready"}));
    table->addUser(2, "zed", "", "Zed", 1, true, true, "", "", GPoker::eUserOffline);
    table->setUserOutLine(2);
    table->UserChart(2, 1, 1);
    table->OperatorCardSuccess(2, 3);
    table->resetToReady(2);
    table->resetMaster();
    MY_DEAL deal;
    deal.seat = 1;
    deal.cards = tabletest::cards("AS KS QS JS 10S 9H 9D 5C 5H 4H 3C 2C 7D");
    std::unordered_map<std::string, MY_DEAL> hands = {{"ann", deal}};
    table->ShowGameResult(1, &hands, new sLevelManage(), false);
    driver_.advance(1);
    EXPECT_EQ(seats()[2], "<no widget>");
}

// The cost notice asked for while the scene is being switched goes with the scene it was put
// on: nothing of it runs on afterwards.
TEST_F(GameTableUITest, TheCostNoticeDuringASceneSwitchGoesWithItsScene) {
    GameTableUI* table = open();
    ASSERT_NE(table, nullptr);
    hostkit::RefPtr<GameTableUI> keep(table);
    screen_ = nullptr;
    hostkit::Scene* next = hostkit::create<hostkit::Scene>();
    ASSERT_NE(next, nullptr);
    hostkit::Director::get().switchScene(next);
    const size_t before = scene_->children().size();
    table->showUseCard(1, 0);
    ASSERT_EQ(scene_->children().size(), before + 1);
    hostkit::RefPtr<hostkit::Node> notice(scene_->children().back());
    driver_.step();
    EXPECT_EQ(hostkit::Director::get().runningScene(), next);
    EXPECT_EQ(notice->runningActionCount(), 0u);
    const hostkit::Point stopped = notice->position();
    driver_.advance(2.5);
    EXPECT_EQ(notice->position(), stopped);
    table->showUseCard(2, 0);
    EXPECT_EQ(next->children().size(), 1u) << "a notice on the scene now running";
    driver_.advance(2.5);
    EXPECT_TRUE(next->children().empty());
    scene_ = next;
}

} // namespace
