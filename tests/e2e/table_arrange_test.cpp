// The arrangement screen on the table screen against the stand-in servers: the game's player
// creates a three-seat room, a raw client and a bot sit down, and the deal reaches the table
// screen, which fans the thirteen cards in its arrangement screen. The player selects cards by
// tap and slide, asks the hints, has a row order refused, arranges and submits; the server takes
// the rows and the screen goes. Also: a special hand taken from its offer, and an arrangement the
// server refuses.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "GameTable/GPoker/PokerCard.h"
#include "GameTable/GPoker/SpecialCardUI.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoadedGames.h"
#include "support/RoomFixture.h"
#include "support/TestFolder.h"
#include "table/CardText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GPoker::CardUI;
using GPoker::GameTableUI;
using hostkit::Node;
using localserver::LocalServers;
using servertest::RawClient;
using tabletest::cards;

using e2etest::CreateDialog;
using e2etest::deckOf;
using e2etest::kAnn;
using e2etest::kBob;
using e2etest::kBot;
using e2etest::logic;

// Thirteen points of mixed suits: the dragon, special type 4.
const char* const kDragon = "AS KH QD JC 10S 9H 8D 7C 6S 5H 4D 3C 2S";
const char* const kBobAfterDragon = "KS QS JS 9S 8S 7S 5S 4S 3S AH QH JH 10H";
const char* const kBotAfterDragon = "8H 7H 6H 4H 3H 2H AD KD JD 10D 9D 7D 6D";

bool holdsText(const Node* node, const std::string& wanted) {
    if (node == nullptr)
        return false;
    if (auto* t = dynamic_cast<const hostkit::Text*>(node); t != nullptr && t->text() == wanted)
        return true;
    for (const Node* child : node->children())
        if (holdsText(child, wanted))
            return true;
    return false;
}

class TableArrangeE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        hostkit::clearMessageBoxes();
        hktest::useGameScreen();
        ASSERT_NO_FATAL_FAILURE(prepare());
        enterRecordingGameScene();

        ASSERT_NO_FATAL_FAILURE(startServers());
        addAccounts({"ann", "bob"}, 10, 500);
        takeAnnsLogin();
    }
    void TearDown() override {
        if (table_ != nullptr)
            table_->removeFromParent();
        table_ = nullptr;
        ServerFixture::TearDown();
        logic().clearMode();
    }

    // The player creates a three-seat room on server 0, the table screen opens on the running
    // scene, bob and a bot sit down, and everybody is ready with the given hands dealt.
    void playToTheDeal(const std::vector<std::string>& hands) {
        CreateDialog created;
        logic().setCurSelMode(3);
        logic().setGameMode(3);
        logic().SetGameBoard(10);
        logic().setSelect(0);
        logic().setIsHorse(0);
        Levels* server = connectTo(0);
        ASSERT_NE(server, nullptr);
        server->insert("GameType", "G13_Corvell_2");
        ASSERT_EQ(logic().InGameSrv(), 1);
        ASSERT_TRUE(driver_.pumpUntil([&] { return !created.number.empty(); }));
        room_ = created.number;
        server->insert("GameRoom", room_);
        ASSERT_TRUE(
            index_.SaveIndex("ann", "3", room_, false, "NULL", 1, "NULL", "GameIndexData.db"));
        table_ = GameTableUI::create();
        ASSERT_NE(table_, nullptr);
        driver_.scene()->add(table_);
        driver_.step();

        ASSERT_TRUE(rawLogin(bob_, "bob", 0));
        servertest::Answer a;
        ASSERT_TRUE(e2etest::rawJoin(bob_, room_, 2, a));
        ASSERT_EQ(servers_->addBots(room_), 1);
        ASSERT_TRUE(servers_->setNextDeck(deckOf(hands)));
        ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getReadyButton()->isVisible(); }));
        ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(table_->getReadyButton())));
        ASSERT_TRUE(servers_->awaitReceived(0, MSG_READY, 1));
        ASSERT_TRUE(bob_.send(MSG_READY, "bob"));
        ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() != nullptr; }));
        ui_ = table_->getArrangement();
        EXPECT_EQ(ui_->localZ(), GameTableUI::kChildScreenZ);
    }

    GPoker::CardListBoard* fan() const { return ui_->getCardList(); }
    std::string fanText() const {
        std::vector<POKER> left;
        fan()->getLeftCardToPoker(left);
        return tabletest::text(left);
    }
    std::string raised() const {
        std::vector<POKER> up;
        fan()->getUpCards(&up);
        return tabletest::text(up);
    }
    Node* row(const char* name) const { return ui_->getBase()->findByName(name); }
    Node* confirm(const char* name) const { return row(name)->findByName("queding"); }
    Node* cancel(const char* name) const { return row(name)->findByName("quxiao"); }
    Node* hint(int k) const { return ui_->getBase()->findByName("peipai0" + std::to_string(k)); }
    Node* submit() const { return row("weidao")->parent()->childByName("queding"); }
    bool tap(const Node* node) {
        EXPECT_NE(node, nullptr);
        return node != nullptr && driver_.tap(hktest::FrameDriver::centreOf(node));
    }
    // The world point over the visible left strip of fan card i.
    hostkit::Point overCard(size_t i) const {
        const GPoker::PokerCard* card = fan()->cards().at(i).get();
        return fan()->toWorldSpace(
            hostkit::Point(card->position().x + 20, card->position().y + 60));
    }
    std::vector<POKER> rowsOf(GPoker::GameTableLogic* c) const {
        std::vector<POKER> all, part;
        c->GetOne(all);
        c->GetTwo(part);
        all.insert(all.end(), part.begin(), part.end());
        part.clear();
        c->GetThree(part);
        all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // The 13 cards of the last arrangement the server got, and its special type.
    std::pair<std::string, std::string> lastArrangement() const {
        LevelManage groups;
        for (const auto& r : servers_->received()) {
            if (r.server == 0 && r.packet.id == MSG_ARRANGE) {
                groups.clear();
                EXPECT_TRUE(groups.setBuffer(r.packet.body.c_str(), true, BUFFER_TEXT));
            }
        }
        std::vector<POKER> out;
        for (int i = 0; i < 13; ++i) {
            const Levels* g = groups.getLevels(std::to_string(i));
            if (g == nullptr)
                return {"short", ""};
            out.push_back(POKER(static_cast<int8_t>(g->getIntValue("PokerSuit")),
                                static_cast<int8_t>(g->getIntValue("PokerPoint"))));
        }
        const Levels* special = groups.getLevels("PokerSpecialType");
        return {tabletest::text(out), special ? special->getStrValue("SpecialType") : "none"};
    }
    bool loading() const {
        return driver_.scene()->childByTag(LoadingLayer::kLoadingTag) != nullptr;
    }
    // Game server 0 answers the next arrangement with that refusal.
    void refuseTheNextArrangement(int id) {
        localserver::Hook refuse;
        refuse.action = localserver::HookAction::Replace;
        refuse.replies = {localserver::Packet{"ann", id, localserver::kNoBody, ""}};
        refuse.uses = 1;
        servers_->setHook(0, MSG_ARRANGE, refuse);
    }
    // The special-hand dialog the offer opened, confirmed.
    void confirmTheSpecialHand() {
        GPoker::SpecialCardUI* dialog = nullptr;
        for (Node* child : ui_->children())
            if (auto* d = dynamic_cast<GPoker::SpecialCardUI*>(child))
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(tap(dialog->findByName("base")->findByName("queding")));
    }
    // Arranges the own hand kAnn through the screen: the straight flush by its hint into the
    // back row, the two pairs by theirs into the middle by a tap, the front row by itself.
    void arrangeAnn() {
        ASSERT_TRUE(tap(hint(8)));
        ASSERT_EQ(raised(), "AS KS QS JS 10S");
        ASSERT_TRUE(tap(confirm("weidao")));
        ASSERT_TRUE(tap(hint(2)));
        ASSERT_TRUE(tap(row("zhongdao")));
        ASSERT_EQ(fanText(), "");
    }

    cIndexManger index_;
    RawClient bob_;
    std::string room_;
    GameTableUI* table_ = nullptr;
    CardUI* ui_ = nullptr;
};

TEST_F(TableArrangeE2E, TheDealIsFannedSelectedHintedRefusedArrangedAndSubmitted) {
    playToTheDeal({kAnn, kBob, kBot});
    // The deal fans the thirteen cards one every 0.1 s, in card order.
    driver_.advance(0.65);
    EXPECT_EQ(fan()->cards().size(), 6u);
    EXPECT_TRUE(fan()->isDealing());
    driver_.advance(0.7);
    EXPECT_EQ(fan()->cards().size(), 13u);
    driver_.advance(0.2);
    EXPECT_FALSE(fan()->isDealing());
    EXPECT_EQ(fanText(), "AS KS QS JS 10S 9H 9D 7D 5H 5C 4H 3C 2C");
    EXPECT_FALSE(ui_->getBase()->findByName("specialCard")->isVisible());

    // A tap raises a card and a second lowers it; a slide over four cards raises those four.
    EXPECT_TRUE(driver_.tap(overCard(0)));
    EXPECT_EQ(raised(), "AS");
    EXPECT_TRUE(driver_.tap(overCard(0)));
    EXPECT_EQ(raised(), "");
    auto& events = hostkit::Director::get().events();
    ASSERT_TRUE(events.touchBegan(overCard(1)));
    events.touchMoved(overCard(2));
    events.touchMoved(overCard(3));
    events.touchEnded(overCard(4));
    EXPECT_EQ(raised(), "KS QS JS 10S");
    EXPECT_TRUE(driver_.tap(overCard(0)));
    driver_.advance(0.3);
    EXPECT_EQ(raised(), "AS KS QS JS 10S");

    // The straight flush as the middle row; the two pairs the hint offers cannot go behind it.
    ASSERT_TRUE(tap(confirm("zhongdao")));
    ASSERT_TRUE(tap(hint(2)));
    const std::string twoPairs = raised();
    EXPECT_EQ(cards(twoPairs).size(), 5u);
    ASSERT_TRUE(tap(confirm("weidao")));
    EXPECT_TRUE(holdsText(row("weidao")->childByName("Tag_TipLayout"), text("GAME_2")));
    EXPECT_TRUE(confirm("weidao")->isVisible()) << "the back row stays empty";
    EXPECT_EQ(servers_->receivedCount(0, MSG_ARRANGE), 0u);

    // Taken back, the rows go the right way round; the front row places itself.
    ASSERT_TRUE(tap(cancel("zhongdao")));
    EXPECT_EQ(fan()->cards().size(), 13u);
    arrangeAnn();
    GPoker::GameTableLogic* controller = table_->getController();
    const std::vector<POKER> rows = rowsOf(controller);
    ASSERT_EQ(rows.size(), 13u);

    ASSERT_TRUE(tap(submit()));
    EXPECT_TRUE(loading());
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 1));
    EXPECT_EQ(lastArrangement(), std::make_pair(tabletest::text(rows), std::string("0")));
    // Accepted (20007): the arrangement screen goes, and so does the wait.
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    EXPECT_EQ(login_, nullptr);
}

TEST_F(TableArrangeE2E, ARefusedArrangementKeepsTheScreenForAnotherTry) {
    refuseTheNextArrangement(MSG_ARRANGE_REFUSED);
    playToTheDeal({kAnn, kBob, kBot});
    driver_.advance(1.5);
    arrangeAnn();
    ASSERT_TRUE(tap(submit()));
    ASSERT_TRUE(driver_.pumpUntil(
        [&] { return holdsText(table_->childByName("Tag_commontip"), text("GAME_5")); }));
    EXPECT_FALSE(loading());
    ASSERT_EQ(table_->getArrangement(), ui_) << "the rows stay for another try";
    EXPECT_EQ(rowsOf(table_->getController()).size(), 13u);

    ASSERT_TRUE(tap(submit()));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 2));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
}

TEST_F(TableArrangeE2E, ASpecialHandIsTakenFromItsOffer) {
    playToTheDeal({kDragon, kBobAfterDragon, kBotAfterDragon});
    Node* offer = ui_->getBase()->findByName("specialCard");
    EXPECT_EQ(ui_->getSpecialType(), 4);
    driver_.advance(1.0);
    EXPECT_FALSE(offer->isVisible()) << "offered once the deal is complete";
    driver_.advance(0.5);
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(dynamic_cast<hostkit::Image*>(offer->findByName("specialCardImage"))->pictureName(),
              "game/paixing13.png");

    ASSERT_TRUE(tap(offer));
    ASSERT_NO_FATAL_FAILURE(confirmTheSpecialHand());
    EXPECT_TRUE(loading());
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 1));
    // The hand as dealt, split 3, 5 and 5, with its type.
    EXPECT_EQ(lastArrangement(), std::make_pair(std::string(kDragon), std::string("4")));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
    EXPECT_EQ(login_, nullptr);
}

// The groups of a deal as the game server sends them (20005).
std::string dealBody(const std::string& hand, int round) {
    std::string out;
    const std::vector<POKER> dealt = cards(hand);
    for (size_t i = 0; i < dealt.size(); ++i)
        out += "[PokerInfo_" + std::to_string(i) + "=PokerPoint," + std::to_string(dealt[i].point) +
               ",PokerSuit," + std::to_string(dealt[i].suit) + "]";
    return out + "[PokSpecialType=SpecialType,0][GameRoundNum=RoundIndex," + std::to_string(round) +
           "]";
}

TEST_F(TableArrangeE2E, TheSameDealAgainStartsTheRowsAfreshAndTheyAreTaken) {
    playToTheDeal({kAnn, kBob, kBot});
    driver_.advance(1.5);
    arrangeAnn();
    ASSERT_TRUE(cancel("toudao")->isVisible());
    ASSERT_TRUE(servers_->push(
        0, "ann",
        localserver::Packet{"ann", MSG_DEAL, localserver::kGroupsBody, dealBody(kAnn, 1)}));
    ASSERT_TRUE(driver_.pumpUntil([&] { return fan()->isDealing(); }));
    ASSERT_EQ(table_->getArrangement(), ui_) << "dealt into the open screen";
    driver_.advance(1.5);
    EXPECT_EQ(fan()->cards().size(), 13u);
    for (const char* name : {"toudao", "zhongdao", "weidao"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(confirm(name)->isVisible());
        EXPECT_FALSE(cancel(name)->isVisible());
        EXPECT_FALSE(row(name)->findByName("paixing")->isVisible());
        EXPECT_FALSE(row(name)->findByName("pai1")->isVisible());
    }
    arrangeAnn();
    ASSERT_TRUE(tap(submit()));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
    EXPECT_EQ(login_, nullptr);
}

TEST_F(TableArrangeE2E, TwoRefusalsThenTheArrangementIsTaken) {
    playToTheDeal({kAnn, kBob, kBot});
    driver_.advance(1.5);
    arrangeAnn();
    const std::pair<int, const char*> refusals[] = {{MSG_ARRANGE_REFUSED, "GAME_5"},
                                                    {MSG_ARRANGE_REFUSED_OTHER, "GAME_6"}};
    for (const auto& refusal : refusals) {
        const int id = refusal.first;
        const char* const key = refusal.second;
        refuseTheNextArrangement(id);
        ASSERT_TRUE(tap(submit()));
        ASSERT_TRUE(driver_.pumpUntil(
            [&] { return holdsText(table_->childByName("Tag_commontip"), text(key)); }));
        EXPECT_FALSE(loading()) << key;
        ASSERT_EQ(table_->getArrangement(), ui_) << key;
        table_->removeByName("Tag_commontip");
    }
    ASSERT_TRUE(tap(submit()));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 3));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
}

TEST_F(TableArrangeE2E, WithTheLinkClosedTheSubmissionShowsNoWait) {
    playToTheDeal({kAnn, kBob, kBot});
    driver_.advance(1.5);
    arrangeAnn();
    config_.clear(); // the connection gone, as after a lost link
    ASSERT_TRUE(tap(submit()));
    driver_.step(3);
    EXPECT_FALSE(loading()) << "nothing went out: nothing to wait for";
    EXPECT_EQ(table_->getArrangement(), ui_) << "the rows stay for when the link is back";
    EXPECT_EQ(rowsOf(table_->getController()).size(), 13u);
    EXPECT_EQ(servers_->receivedCount(0, MSG_ARRANGE), 0u);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

TEST_F(TableArrangeE2E, ARefusedSpecialHandLeavesTheRowsToArrange) {
    refuseTheNextArrangement(MSG_ARRANGE_REFUSED);
    playToTheDeal({kDragon, kBobAfterDragon, kBotAfterDragon});
    driver_.advance(1.5);
    Node* offer = ui_->getBase()->findByName("specialCard");
    ASSERT_TRUE(offer->isVisible());
    ASSERT_TRUE(tap(offer));
    ASSERT_NO_FATAL_FAILURE(confirmTheSpecialHand());
    ASSERT_TRUE(driver_.pumpUntil(
        [&] { return holdsText(table_->childByName("Tag_commontip"), text("GAME_5")); }));
    EXPECT_FALSE(loading());
    ASSERT_EQ(table_->getArrangement(), ui_);
    EXPECT_EQ(fan()->cards().size(), 13u) << "nothing was placed by the offer";

    // The rows by hand: the straight as the back row, the last eight split by the hints.
    fan()->upCards(cards("AS KH QD JC 10S"));
    driver_.advance(0.3);
    ASSERT_TRUE(tap(confirm("weidao")));
    fan()->upCards(cards("9H 8D 7C 6S 5H"));
    driver_.advance(0.3);
    ASSERT_TRUE(tap(confirm("zhongdao")));
    ASSERT_EQ(fanText(), "") << "the front row by itself";
    ASSERT_TRUE(tap(submit()));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 2));
    EXPECT_EQ(lastArrangement().second, "0");
    ASSERT_TRUE(driver_.pumpUntil([&] { return table_->getArrangement() == nullptr; }));
    EXPECT_FALSE(loading());
}

// The game scene's table panel with its table screen, no server needed: a deal holding a card
// the card sheet has no picture for.
class TableArrangeInTheGameScene : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        hostkit::clearMessageBoxes();
        ASSERT_NO_FATAL_FAILURE(prepare());
        player_.setAccount("ann");
        player_.insertMySeatNum("201234", "201234", "Nick-ann", 0, 0);
        logic().setGameMode(3);
        hktest::bindGamesAsLoaded();
        auto* server = new Levels();
        server->insert("GameRoom", "201234");
        server->insert("GameType", "G13_Corvell_2");
        config_.setCurrentGameSrv(server);
    }
    void TearDown() override {
        ServerFixture::TearDown();
        logic().clearMode();
    }
};

TEST_F(TableArrangeInTheGameScene, ACardWithoutPictureSendsThePlayerBackToTheHall) {
    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.step(2);
    auto* scene = dynamic_cast<GameScene*>(driver_.scene());
    ASSERT_NE(scene, nullptr);
    scene->CloseHallLayer();
    ASSERT_EQ(scene->OpenGameLayer(), 1);
    ASSERT_NE(scene->getGameLayer(), nullptr);
    auto* table = dynamic_cast<GameTableUI*>(scene->getGameLayer()->findByName("game"));
    ASSERT_NE(table, nullptr);

    MY_DEAL deal;
    deal.seat = 0;
    deal.cards = cards("AS KS QS JS 10S 9H 9D 5C 5H 4H 3C 2C");
    deal.cards.insert(deal.cards.begin() + 3, POKER(2, 1)); // a low ace: no picture "C1.png"
    table->ShowHandCardList(&deal, false);
    ASSERT_NE(table->getArrangement(), nullptr);
    driver_.advance(0.35);
    ASSERT_EQ(table->getArrangement()->getCardList()->cards().size(), 3u);
    EXPECT_EQ(scene->getHallLayer(), nullptr);

    // The fourth card cannot be shown: the deal step takes the table panel (and the fan with
    // it) away, and the hall opens.
    driver_.advance(0.1);
    EXPECT_EQ(scene->getGameLayer(), nullptr);
    EXPECT_EQ(scene->childByTag(GameScene::kTableTag), nullptr);
    ASSERT_NE(scene->getHallLayer(), nullptr);
    EXPECT_EQ(scene->childByTag(GameScene::kHallTag), scene->getHallLayer());
    driver_.advance(1.0);
    EXPECT_EQ(driver_.scene(), scene);
}

} // namespace
