// The showdown on the manual clock: rows turned over 3 s apart with categories and points,
// the shots 2 s each and the round result after them; a special hand at once; the undealt
// cards of a two-seat table; the ace-low rows; corrupt and short hands; the score record's
// ownership.

#include "ResultFixture.h"

#include "CardText.h"
#include "GameTable/GPoker/ComparePlayerUI.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/PokerCard.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using GPoker::CompareUI;
using tabletest::cards;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class Showdown : public tabletest::ResultTest {
public:
    int tableSize() const override { return 4; }

    void SetUp() override {
        ResultTest::SetUp();
        ASSERT_TRUE(hostkit::loadSpriteSheet(GPoker::PokerCard::kSheet));
        open();
        // No round bonus in the sample configuration; 2 here shows it is added.
        db_.getHttpUpAutoSpript("config")->getLevels("config")->changeIntValue("JiFen", 2);
    }
    void TearDown() override {
        ResultTest::TearDown();
        hostkit::removeSpriteSheet(GPoker::PokerCard::kSheet);
    }

    static MY_DEAL hand(int seat, const std::string& text, int special = 0) {
        MY_DEAL deal;
        deal.seat = seat;
        deal.specialType = static_cast<int8_t>(special);
        deal.cards = cards(text);
        return deal;
    }
    // Row points of a player, as "Point1" to "Point3", with the total of their sum.
    static std::string points(const std::string& account, int p1, int p2, int p3) {
        return "[^" + account + "=[SettlePoint=PointAll," + std::to_string(p1 + p2 + p3) +
               ",PointTotal," + std::to_string(p1 + p2 + p3) + ",Point1," + std::to_string(p1) +
               ",Point2," + std::to_string(p2) + ",Point3," + std::to_string(p3) + ",NickName," +
               account + "]^]";
    }
    CompareUI* start(std::unordered_map<std::string, MY_DEAL> hands, const std::string& record,
                     int round = 2) {
        CompareUI* ui = CompareUI::create(logic_.get());
        EXPECT_NE(ui, nullptr);
        if (ui == nullptr)
            return nullptr;
        scene()->add(ui, CompareUI::kZOrder);
        def* scores = ResultTest::scores(record).release();
        ui->SetCompLv(scores);
        hostkit::Point places[4] = {{568, 100}, {1000, 320}, {568, 540}, {136, 320}};
        ui->SetGameResult(round, &hands, scores, places);
        return ui;
    }
    static hostkit::Node* panel(CompareUI* ui, int k) {
        return ui->getBase()->childByName("wanjia" + std::to_string(k));
    }
    // The pictures a row of a panel (1 to 4) shows: "-" for a hidden slot.
    static std::string row(CompareUI* ui, int k, const char* name) {
        std::string out;
        hostkit::Node* layout = panel(ui, k)->childByName(name);
        for (int i = 1;; ++i) {
            auto* slot =
                dynamic_cast<hostkit::Image*>(layout->childByName("pai" + std::to_string(i)));
            if (slot == nullptr)
                break;
            out += (out.empty() ? "" : " ") + (slot->isVisible() ? slot->pictureName() : "-");
        }
        return out;
    }
    static std::string category(CompareUI* ui, int k, const char* name) {
        auto* sprite =
            dynamic_cast<hostkit::Sprite*>(panel(ui, k)->childByName(name)->childByName("paixing"));
        return sprite->isVisible() ? sprite->pictureName() : "-";
    }
    static std::string pointsText(CompareUI* ui, int k, const char* name) {
        auto* text = dynamic_cast<hostkit::BitmapText*>(
            panel(ui, k)->childByName(name)->findByName("shuzi"));
        return text->isVisible() ? text->text() : "-";
    }
    size_t gunShots() const {
        size_t n = 0;
        for (const std::string& e : hktest::playedEffects())
            n += e == "GPoker/audio/gun.mp3" ? 1 : 0;
        return n;
    }
};

// Four ordinary hands; acc1 wins every row against everybody, acc3 against acc2 and acc4.
std::unordered_map<std::string, MY_DEAL> fourHands() {
    return {
        {"acc1", Showdown::hand(0, "2D 3D 4D AC 5C 4C 3C 2C 6D 7D 8D 9D 10D")},
        {"acc2", Showdown::hand(1, "2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH KH AH")},
        {"acc3", Showdown::hand(2, "2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS")},
        {"acc4", Showdown::hand(3, "JD QD KD AD 6C 7C 8C 9C 10C JC QC KC AD")},
    };
}
std::string fourScores() {
    return Showdown::points("acc1", 2, 2, 2) + Showdown::points("acc2", -1, -1, -1) +
           Showdown::points("acc3", 0, 0, 0) + Showdown::points("acc4", -1, -1, -1);
}

TEST_F(Showdown, RowsTurnOverThreeSecondsApartThenTheShotsThenTheRoundResult) {
    CompareUI* ui = start(fourHands(), fourScores());
    ASSERT_NE(ui, nullptr);
    driver_.step();
    EXPECT_TRUE(ui->getOnCompare());
    EXPECT_EQ(row(ui, 1, "toudao"), "D2.png D3.png D4.png");
    EXPECT_EQ(row(ui, 1, "zhongdao"), "- - - - -");
    std::vector<POKER> front = cards("2H 3H 4H");
    char picture[32];
    std::snprintf(picture, sizeof picture, "game/paixing%02d.png", logic_->GetCardType(front));
    EXPECT_EQ(category(ui, 2, "toudao"), picture);
    EXPECT_EQ(pointsText(ui, 1, "toudao"), "+2");
    EXPECT_EQ(pointsText(ui, 2, "toudao"), "-1");
    // Zero points leave the layout's text as it is.
    EXPECT_EQ(pointsText(ui, 3, "toudao"), "");

    driver_.advance(2.9);
    EXPECT_EQ(row(ui, 1, "zhongdao"), "- - - - -");
    driver_.advance(0.1);
    // The ace of A-5-4-3-2 is shown last.
    EXPECT_EQ(row(ui, 1, "zhongdao"), "C5.png C4.png C3.png C2.png C14.png");
    EXPECT_EQ(row(ui, 1, "weidao"), "- - - - -");
    EXPECT_THAT(events_, IsEmpty());

    driver_.advance(3);
    EXPECT_EQ(row(ui, 2, "weidao"), "H10.png H11.png H12.png H13.png H14.png");
    // The back row gives each seat its total, with the round bonus, on the table.
    EXPECT_THAT(events_, ::testing::UnorderedElementsAre(
                             "GAMEINFO.SCORE score=8 seat=0", "GAMEINFO.SCORE score=-1 seat=1",
                             "GAMEINFO.SCORE score=2 seat=2", "GAMEINFO.SCORE score=-1 seat=3"));
    EXPECT_EQ(gunShots(), 0u);

    driver_.advance(3);
    EXPECT_THAT(ui->getShots(), ElementsAre(12, 13, 14, 32, 34));
    EXPECT_EQ(gunShots(), 1u);
    EXPECT_TRUE(panel(ui, 1)->childByName("gun1")->isVisible());
    EXPECT_TRUE(panel(ui, 2)->childByName("shot")->isVisible());
    EXPECT_FALSE(panel(ui, 3)->childByName("shot")->isVisible());
    for (int shot = 2; shot <= 5; ++shot) {
        driver_.advance(2);
        EXPECT_EQ(gunShots(), static_cast<size_t>(shot));
    }
    EXPECT_TRUE(panel(ui, 3)->childByName("gun3")->isVisible());
    EXPECT_TRUE(panel(ui, 4)->childByName("shot")->isVisible());
    EXPECT_EQ(ui->childByName(GPoker::GameResult::kName), nullptr);
    EXPECT_TRUE(ui->getOnCompare());
    driver_.advance(2);
    auto* result = dynamic_cast<GPoker::GameResult*>(ui->childByName(GPoker::GameResult::kName));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->localZ(), 2);
    EXPECT_FALSE(ui->getOnCompare());
    EXPECT_FALSE(panel(ui, 4)->childByName("shot")->isVisible());
}

TEST_F(Showdown, ASpecialHandShowsAtOnceAndNeverShoots) {
    auto hands = fourHands();
    hands["acc2"].specialType = 3;
    // acc2 holds the best row points but a special hand: it is shot, and shoots nobody.
    CompareUI* ui = start(hands, points("acc1", -1, -1, -1) + points("acc2", 5, 5, 5) +
                                     points("acc3", -2, -2, -2) + points("acc4", -2, -2, -2));
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->getOnCompare());
    EXPECT_NE(row(ui, 2, "weidao").find(".png"), std::string::npos);
    EXPECT_NE(row(ui, 1, "weidao").find(".png"), std::string::npos);
    auto* special = dynamic_cast<hostkit::Sprite*>(panel(ui, 2)->childByName("teshupaixing"));
    EXPECT_TRUE(special->isVisible());
    EXPECT_EQ(special->pictureName(), "game/paixing10.png");
    EXPECT_EQ(category(ui, 2, "weidao"), "-");
    EXPECT_NE(category(ui, 1, "weidao"), "-");
    driver_.advance(2.9);
    EXPECT_EQ(gunShots(), 0u);
    driver_.advance(0.1);
    EXPECT_THAT(ui->getShots(), ElementsAre(13, 14));
    driver_.advance(4.1);
    EXPECT_NE(ui->childByName(GPoker::GameResult::kName), nullptr);
}

TEST_F(Showdown, NobodyShootingOpensTheResultAtNineSecondsAndContinueReachesIt) {
    CompareUI* ui = start(fourHands(), points("acc1", 1, -1, 0) + points("acc2", -1, 1, 0) +
                                           points("acc3", 0, 0, 0) + points("acc4", 0, 0, 0));
    ASSERT_NE(ui, nullptr);
    // Asked for before the panel exists, the continue waits for it.
    ui->setGameContinue();
    driver_.advance(8.9);
    EXPECT_EQ(ui->childByName(GPoker::GameResult::kName), nullptr);
    driver_.advance(0.2);
    auto* result = dynamic_cast<GPoker::GameResult*>(ui->childByName(GPoker::GameResult::kName));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getGameContinue());
    EXPECT_TRUE(ui->getShots().empty());
}

TEST_F(Showdown, AFrontRowAThreeTwoIsReorderedOnlyForThreeStraights) {
    for (int special : {0, 2}) {
        SCOPED_TRACE(special);
        auto hands = fourHands();
        hands["acc1"] = hand(0, "AC 3C 2C 4D 5D 6D 7D 8D 9H 10H JH QH KH", special);
        // The front row as the special sort leaves it, then as it is shown.
        std::vector<POKER> sorted = hands["acc1"].cards;
        if (special > 0)
            logic_->sortSpecialPoker(sorted, special);
        sorted.resize(3);
        std::string expected;
        if (special == 2 && tabletest::text(sorted) == "AC 3C 2C")
            sorted = {sorted[1], sorted[2], sorted[0]};
        for (const POKER& c : sorted)
            expected += (expected.empty() ? "" : " ") +
                        GPoker::PokerCard::getCardTextureFileName(c.suit, c.point);
        CompareUI* ui = start(hands, fourScores());
        ASSERT_NE(ui, nullptr);
        driver_.step();
        EXPECT_EQ(row(ui, 1, "toudao"), expected);
        if (special == 0) {
            EXPECT_EQ(expected, "C14.png C3.png C2.png");
        }
        ui->removeFromParent();
        driver_.step();
    }
}

class TwoSeatShowdown : public Showdown {
public:
    int tableSize() const override { return 2; }
};

TEST_F(TwoSeatShowdown, TheUndealtCardsLieOnTheEmptyPlacesInDeckOrder) {
    CompareUI* ui = start({{"acc1", hand(0, "2D 3D 4D 5D 6D 7D 8D 9D 10D JD QD KD AD")},
                           {"acc2", hand(1, "2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS")}},
                          points("acc1", 1, 1, 1) + points("acc2", -1, -1, -1));
    ASSERT_NE(ui, nullptr);
    auto shown = [&](int k) {
        std::vector<std::string> out;
        hostkit::Node* spare = ui->getBase()->childByName("yupai" + std::to_string(k));
        for (int i = 1; i <= 13; ++i)
            out.push_back(
                dynamic_cast<hostkit::Image*>(spare->childByName("pai" + std::to_string(i)))
                    ->pictureName());
        EXPECT_TRUE(spare->isVisible());
        return out;
    };
    std::vector<std::string> clubs, hearts;
    for (int point = 2; point <= 14; ++point) {
        clubs.push_back("C" + std::to_string(point) + ".png");
        hearts.push_back("H" + std::to_string(point) + ".png");
    }
    EXPECT_THAT(shown(1), ElementsAreArray(clubs));
    EXPECT_THAT(shown(3), ElementsAreArray(hearts));
    EXPECT_FALSE(ui->getBase()->childByName("yupai2")->isVisible());
    driver_.step();
    // The opposite player sits at view seat 2, on panel 3.
    EXPECT_EQ(row(ui, 3, "toudao"), "S2.png S3.png S4.png");
}

TEST_F(Showdown, CorruptHandsEndAtTheLoginSceneAndShortHandsShowWhatTheyHave) {
    auto hands = fourHands();
    // A second ace of spades in one row: the hand data cannot be trusted.
    hands["acc2"] = hand(1, "AS AS 4H 5H 6H 7H 8H 9H 10H JH QH KH AH");
    CompareUI* ui = start(hands, fourScores());
    ASSERT_NE(ui, nullptr);
    driver_.step();
    EXPECT_TRUE(atLogin());
    driver_.advance(12);

    // The scene change emptied the frame cache, as it does between rooms.
    enter(CCSceneList::SceneId_Game);
    ASSERT_TRUE(hostkit::loadSpriteSheet(GPoker::PokerCard::kSheet));
    open();
    hands = fourHands();
    hands["acc4"].cards.resize(10);
    hands["acc3"].seat = -10000000;
    ui = start(hands, fourScores());
    ASSERT_NE(ui, nullptr);
    driver_.advance(6.1);
    EXPECT_EQ(row(ui, 4, "weidao"), "C10.png C11.png - - -");
    EXPECT_EQ(category(ui, 4, "weidao"), "-");
    // An account without a seat of the table has no panel, not the own one.
    EXPECT_EQ(row(ui, 1, "weidao"), "D6.png D7.png D8.png D9.png D10.png");
    EXPECT_EQ(row(ui, 3, "weidao"), "- - - - -");
    driver_.advance(20);
    EXPECT_NE(ui->childByName(GPoker::GameResult::kName), nullptr);
}

// A room total at the edge of the number range takes the round bonus without wrapping.
TEST_F(Showdown, ATotalAtTheTopOfTheRangeKeepsItsBonusInRange) {
    db_.getHttpUpAutoSpript("config")->getLevels("config")->changeIntValue("JiFen", 5);
    auto hands = fourHands();
    const std::string top = "[^acc1=[SettlePoint=PointAll,1,PointTotal,2147483647,Point1,1,"
                            "Point2,0,Point3,0,NickName,acc1]^]";
    CompareUI* ui = start(hands, top + points("acc2", 0, 0, 0) + points("acc3", 0, 0, 0) +
                                     points("acc4", 0, 0, 0));
    ASSERT_NE(ui, nullptr);
    driver_.advance(6.1);
    EXPECT_THAT(events_, ::testing::Contains("GAMEINFO.SCORE score=2147483647 seat=0"));
}

// Corrupt hands stop the showdown where they are found, with or without a special hand, even
// while the login scene has not taken over yet.
TEST_F(Showdown, CorruptHandsStopTheShowdownAlsoWithASpecialHand) {
    for (int special : {0, 3}) {
        SCOPED_TRACE(special);
        // The login scene cannot be made this time: the showdown stays on screen.
        scenes_.setSceneMaker(CCSceneList::SceneId_Login, [] { return nullptr; });
        auto hands = fourHands();
        hands["acc1"] = hand(0, "AS AS 4H 5H 6H 7H 8H 9H 10H JH QH KH AH");
        hands["acc2"].specialType = static_cast<int8_t>(special);
        const size_t before = gunShots();
        CompareUI* ui = start(hands, fourScores());
        ASSERT_NE(ui, nullptr);
        driver_.advance(30);
        EXPECT_EQ(gunShots(), before);
        EXPECT_EQ(ui->childByName(GPoker::GameResult::kName), nullptr);
        EXPECT_EQ(ui->runningActionCount() + ui->getBase()->runningActionCount(), 0u);
        ui->removeFromParent();
        driver_.step();
    }
}

TEST_F(Showdown, TheScoreRecordIsFreedOnceWhicheverWayItGoes) {
    CompareUI* ui = start(fourHands(), fourScores());
    ASSERT_NE(ui, nullptr);
    def* held = ui->GetCompLv();
    ASSERT_NE(held, nullptr);
    ui->SetCompLv(held);
    EXPECT_EQ(ui->GetCompLv(), held);
    ui->DelCompLv();
    EXPECT_EQ(ui->GetCompLv(), nullptr);
    // The showdown goes on without the record; its destructor frees nothing twice.
    driver_.advance(30);
    EXPECT_NE(ui->childByName(GPoker::GameResult::kName), nullptr);
    ui->removeFromParent();
    driver_.step();
}

// Result layouts of the writable folder that do not load: the screen that needs one is not
// made, with the internal-fault box, and the screen before it goes on as the failure says.
class BrokenResultLayouts : public Showdown {
public:
    void breakLayout(const std::string& name) {
        hostkit::Files& files = hostkit::Files::get();
        const std::string junk = "{ not a layout";
        ASSERT_TRUE(files.writeWhole(name, junk.data(), junk.size()));
        if (saved_.empty()) {
            saved_ = files.searchPaths();
            std::vector<std::string> paths = saved_;
            paths.insert(paths.begin(), files.writablePath());
            files.setSearchPaths(paths);
        }
    }
    void TearDown() override {
        if (!saved_.empty())
            hostkit::Files::get().setSearchPaths(saved_);
        Showdown::TearDown();
    }
    std::vector<std::string> saved_;
};

TEST_F(BrokenResultLayouts, EachScreenWithoutItsLayoutIsNotMade) {
    // The round result: the showdown ends without it.
    breakLayout(GPoker::GameResult::kLayout);
    CompareUI* ui = start(fourHands(), fourScores());
    ASSERT_NE(ui, nullptr);
    hostkit::clearMessageBoxes();
    driver_.advance(20);
    EXPECT_FALSE(ui->getOnCompare());
    EXPECT_EQ(ui->childByName(GPoker::GameResult::kName), nullptr);
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
    ui->removeFromParent();
    driver_.step();

    // The showdown itself.
    breakLayout(CompareUI::kLayout);
    hostkit::clearMessageBoxes();
    EXPECT_EQ(CompareUI::create(logic_.get()), nullptr);
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
}

TEST_F(BrokenResultLayouts, AFinalResultThatCannotBeMadeStillClosesTheRoundResult) {
    breakLayout(GPoker::GPokerResultUI::kLayout);
    player_.setIsRoundEND(true);
    CompareUI* ui = start(fourHands(), fourScores(), 10);
    ASSERT_NE(ui, nullptr);
    driver_.advance(20);
    auto* result = dynamic_cast<GPoker::GameResult*>(ui->childByName(GPoker::GameResult::kName));
    ASSERT_NE(result, nullptr);
    hostkit::clearMessageBoxes();
    driver_.tap(hktest::FrameDriver::centreOf(result->getPanel()->childByName("queding")));
    EXPECT_EQ(ui->childByName(GPoker::GameResult::kName), nullptr);
    EXPECT_EQ(scene()->childByName(GPoker::GPokerResultUI::kName), nullptr);
    EXPECT_FALSE(player_.getIsRoundEND());
    EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
}

} // namespace
