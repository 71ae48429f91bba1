// The round result panel: its rows from the round's scores (points, sweep badge, title and
// sound of the own result), the centred rows of a small table, hiding it, and its continue
// button: the final result after the last round, a toast while a seat is empty or offline,
// else the next round's request.

#include "ResultFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/LoadingLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using GPoker::GameResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the round result panel through a simulated scene: seats are filled first, a record is
// built from settlement text, the panel is put into the scene and filled, and taps are then made
// at button positions. Checks read the panel's nodes by name, together with the sent requests, the
// events and the sounds played. The seat table and the record are separate inputs: the record
// fills the rows, while the seats' Online values decide what the continue button does. A test must
// therefore set those values before it presses. The four-seat variant reuses everything and
// changes only the table size.
class RoundResult : public tabletest::ResultTest {
public:
    void SetUp() override {
        ResultTest::SetUp();
        const char* names[] = {"Ann", "Bo", "Cy", "Di"};
        // Seats are numbered from 1 and names from 0, so seat 1 is "acc1" with "Ann". The names
        // array has four entries, which makes four the largest table size this setup can take.
        for (int i = 1; i <= tableSize(); ++i)
            seat("acc" + std::to_string(i), names[i - 1], i, i == 2);
        // Every seat starts as present, so a test about an absent player has to change just one of
        // them.
        for (int i = 1; i <= tableSize(); ++i)
            player_.getSeats()->getPlayer("acc" + std::to_string(i))->changeIntValue("Online", 1);
    }

    // The panel as the showdown adds it, filled from the record.
    GameResult* open(const std::string& text, int round = 3) {
        // The fixture keeps the record alive, because the panel is handed only a raw pointer. A
        // second call replaces the record, so remove the earlier panel before opening another.
        record_ = scores(text);
        auto* panel = hostkit::create<GameResult>();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and a null is returned for the caller to check.
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr)
            return nullptr;
        scene()->add(panel, 2, GameResult::kName);
        panel->SetGameResultData(record_.get());
        panel->SetGameResultGameNum(round);
        return panel;
    }
    // Rows count from 1. The lookups are chained without checks, so the layout must contain both
    // named nodes.
    static hostkit::Node* row(GameResult* panel, int k) {
        return panel->getPanel()
            ->childByName("ImagePanel")
            ->childByName("wanjia" + std::to_string(k));
    }
    // The row whose name text is `name`.
    static hostkit::Node* rowOf(GameResult* panel, const std::string& name) {
        // All four layout rows are searched, even at a table of three, so hidden rows need a
        // "name" text too. Searching by name keeps the tests independent of the order in which
        // players are placed.
        for (int k = 1; k <= 4; ++k) {
            hostkit::Node* r = row(panel, k);
            if (dynamic_cast<hostkit::Text*>(r->childByName("name"))->text() == name)
                return r;
        }
        return nullptr;
    }
    static std::string points(hostkit::Node* r) {
        return dynamic_cast<hostkit::BitmapText*>(r->childByName("jifen")->childByName("jifenshu"))
            ->text();
    }
    // What the row carries beyond the layout: "badge", "x", "count <n>".
    static std::vector<std::string> badges(hostkit::Node* r) {
        // Entries follow the order of the children. Any sprite with a picture other than the badge
        // counts as "x", and nodes that are neither sprite nor label are skipped.
        std::vector<std::string> out;
        for (hostkit::Node* child : r->children()) {
            if (auto* sprite = dynamic_cast<hostkit::Sprite*>(child))
                out.push_back(sprite->pictureName() == "game/quanleida.png" ? "badge" : "x");
            else if (auto* label = dynamic_cast<hostkit::Label*>(child))
                out.push_back("count " + label->text());
        }
        return out;
    }
    void press(hostkit::Node* button) {
        // A failed assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_NE(button, nullptr);
        driver_.tap(hktest::FrameDriver::centreOf(button));
    }
    void pressContinue(GameResult* panel) { press(panel->getPanel()->childByName("queding")); }

    std::unique_ptr<sLevelManage> record_;
};

TEST_F(RoundResult, RowsShowPointsTheSweepBadgeAndTheOwnTitle) {
    GameResult* panel =
        open(settle("acc1", "Ann", 3, 3, ",KillOthersName,acc1,KillOthersTimes,1") +
             settle("acc2", "Bo", 0, 0, ",KillOthersName,acc2,KillOthersTimes,2") +
             settle("acc3", "Cy", -4, -4, ",KillOthersName,acc1,KillOthersTimes,1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(points(rowOf(panel, "Ann")), "+3");
    EXPECT_EQ(points(rowOf(panel, "Bo")), "0");
    EXPECT_EQ(points(rowOf(panel, "Cy")), "-4");
    // One sweep gives the bare badge, while Bo's two add the "x" and the count. Cy's entry names
    // acc1 rather than acc3, so that row gets nothing although its times value is 1.
    EXPECT_THAT(badges(rowOf(panel, "Ann")), ElementsAre("badge"));
    EXPECT_THAT(badges(rowOf(panel, "Bo")), ElementsAre("badge", "x", "count 2"));
    EXPECT_THAT(badges(rowOf(panel, "Cy")), IsEmpty());
    EXPECT_TRUE(rowOf(panel, "Ann")->childByName("wo")->isVisible());
    EXPECT_FALSE(rowOf(panel, "Bo")->childByName("wo")->isVisible());
    EXPECT_EQ(
        dynamic_cast<hostkit::Image*>(rowOf(panel, "Bo")->childByName("biankuang"))->pictureName(),
        "game/Avatarbox_1.png");
    auto* title = dynamic_cast<hostkit::Image*>(panel->getPanel()->childByName("biaoti"));
    EXPECT_EQ(title->pictureName(), "game/Victory.png");
    EXPECT_THAT(hktest::playedEffects(), ElementsAre("GPoker/audio/win.mp3"));
    // The 3 is the default round number of open().
    EXPECT_EQ(dynamic_cast<hostkit::AtlasText*>(
                  panel->getPanel()->childByName("jushu")->childByName("shuzi"))
                  ->text(),
              "第3局");
    // Three seats share the panel's width; the fourth row stays hidden.
    const float column = 800.0f / 3;
    // Each column is about 266.67 wide, so the rows are centred at about 133.33, 400 and 666.67.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(row(panel, k)->isVisible());
        EXPECT_FLOAT_EQ(row(panel, k)->position().x, column * 0.5f + column * (k - 1));
    }
    EXPECT_FALSE(row(panel, 4)->isVisible());
    panel->removeFromParent();
    driver_.step();

    // The sound check below expects an exact list, so the winning sound of the first panel must
    // not still be in it.
    hktest::resetServices();
    panel = open(settle("acc1", "Ann", 0, 0) + settle("acc2", "Bo", 1, 1));
    title = dynamic_cast<hostkit::Image*>(panel->getPanel()->childByName("biaoti"));
    // Ann has 0 points here: a round without gain shows the failure title, not only a loss.
    EXPECT_EQ(title->pictureName(), "game/Failure.png");
    EXPECT_THAT(hktest::playedEffects(), ElementsAre("GPoker/audio/lose.mp3"));
}

TEST_F(RoundResult, TheHideButtonShowsTheTableAndBringsThePanelBack) {
    GameResult* panel = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(panel, nullptr);
    hostkit::Node* shade = panel->childByName("BackGround");
    ASSERT_NE(shade, nullptr);
    press(panel->getHideButton());
    EXPECT_FALSE(panel->getPanel()->isVisible());
    // The shade is hidden through its opacity and the panel through its visibility, so each needs
    // its own check.
    EXPECT_EQ(shade->opacity(), 0);
    EXPECT_EQ(panel->getHideButton()->normalPicture(), "game/xs.png");
    // This press works only if the button still takes taps while the panel is hidden.
    press(panel->getHideButton());
    EXPECT_TRUE(panel->getPanel()->isVisible());
    EXPECT_EQ(shade->opacity(), 150);
    EXPECT_EQ(panel->getHideButton()->disabledPicture(), "game/yc.png");
}

TEST_F(RoundResult, ContinueAsksForTheNextRoundOnlyWhenEverySeatIsPresent) {
    GameResult* panel = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(panel, nullptr);
    // One absent seat is enough to hold back both the request and the event. The record names only
    // Ann, so the refusal comes from the seat table.
    player_.getSeats()->getPlayer("acc3")->changeIntValue("Online", 0);
    pressContinue(panel);
    EXPECT_NE(panel->childByName("Tag_TipLayout"), nullptr);
    EXPECT_THAT(config_.sent, IsEmpty());
    EXPECT_THAT(events_, IsEmpty());

    player_.getSeats()->getPlayer("acc3")->changeIntValue("Online", 1);
    pressContinue(panel);
    EXPECT_THAT(events_, ElementsAre("RESUME_PALY_POSITION_EVENT false"));
    ASSERT_EQ(config_.sent.size(), 1u);
    EXPECT_EQ(config_.sent[0].id, MSG_READY);
    EXPECT_EQ(config_.sent[0].name, "acc1");
    ASSERT_NE(config_.sent[0].record, nullptr);
    EXPECT_EQ(config_.sent[0].record->getStrValue("Account"), "acc1");
    EXPECT_NE(scene()->childByTag(LoadingLayer::kLoadingTag), nullptr);
    // The round panel stays in the scene while the request is pending.
    EXPECT_EQ(scene()->childByName(GameResult::kName), panel);

    // A request that did not leave puts up no overlay to wait for it.
    LoadingLayer::removeLoading(scene());
    driver_.advance(1);
    config_.refuseSends = true;
    pressContinue(panel);
    EXPECT_EQ(scene()->childByTag(LoadingLayer::kLoadingTag), nullptr);
}

// A player who left stays in the seat table as "gone" (2) after a refresh: the seat is empty,
// and a second press while the first request is pending sends nothing more.
TEST_F(RoundResult, ASeatLeftMeanwhileIsEmptyAndAPressWhileWaitingIsSwallowed) {
    GameResult* panel = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(panel, nullptr);
    // The value 2 is not zero, so a check that treats only 0 as absent would wrongly let this
    // press through.
    player_.getSeats()->getPlayer("acc3")->changeIntValue("Online", 2);
    pressContinue(panel);
    EXPECT_NE(panel->childByName("Tag_TipLayout"), nullptr);
    EXPECT_THAT(config_.sent, IsEmpty());
    EXPECT_THAT(events_, IsEmpty());

    player_.getSeats()->getPlayer("acc3")->changeIntValue("Online", 1);
    driver_.advance(3);
    pressContinue(panel);
    pressContinue(panel);
    // The two presses follow each other with no reply between them; a second request would make
    // this 2.
    EXPECT_EQ(config_.sent.size(), 1u);
}

TEST_F(RoundResult, AfterTheLastRoundContinueOpensTheFinalResultInItsPlace) {
    // A dissolved form left open gives way to the room's final result.
    GPoker::GPokerResultUI* stale = hostkit::create<GPoker::GPokerResultUI>();
    // The old form has the same name as the new one, so it must be gone for the lookup by name
    // below to find the right node.
    scene()->add(stale, GPoker::GPokerResultUI::kZOrder, GPoker::GPokerResultUI::kName);
    GameResult* panel = open(settle("acc1", "Ann", 1, 12) + settle("acc2", "Bo", -1, -12));
    ASSERT_NE(panel, nullptr);
    player_.setIsRoundEND(true);
    panel->setGameContinue(true);
    // The position is taken before the press, because the press removes the panel and its button
    // can't be asked afterwards.
    const hostkit::Point button =
        hktest::FrameDriver::centreOf(panel->getPanel()->childByName("queding"));
    pressContinue(panel);
    // The end-of-round flag is used up by the press that opens the final result.
    EXPECT_FALSE(player_.getIsRoundEND());
    EXPECT_EQ(scene()->childByName(GameResult::kName), nullptr);
    auto* final =
        dynamic_cast<GPoker::GPokerResultUI*>(scene()->childByName(GPoker::GPokerResultUI::kName));
    ASSERT_NE(final, nullptr);
    EXPECT_NE(final, stale);
    EXPECT_EQ(final->localZ(), GPoker::GPokerResultUI::kZOrder);
    EXPECT_TRUE(final->getContinueButton()->isVisible());
    EXPECT_FALSE(final->getRebuyButton()->isVisible());
    EXPECT_THAT(config_.sent, IsEmpty());
    // A second press where the button of the panel that went was opens nothing more.
    driver_.tap(button);
    // A lookup by name returns a single node and would hide a duplicate, so the children are
    // counted. A count of 1 also shows that the old form has gone.
    int finals = 0;
    for (hostkit::Node* child : scene()->children())
        finals += child->name() == GPoker::GPokerResultUI::kName ? 1 : 0;
    EXPECT_EQ(finals, 1);
}

TEST_F(RoundResult, NoTableSizeForTheModeMeansNoPanel) {
    modeConfig()->delnode("RoomMax");
    // The panel is created directly, since open() would report the expected null as a failure.
    EXPECT_EQ(hostkit::create<GameResult>(), nullptr);
}

class FourSeatRoundResult : public RoundResult {
public:
    // The base setup loops up to this virtual value, so the fourth player is seated and marked
    // present without a setup of its own.
    int tableSize() const override { return 4; }
};

TEST_F(FourSeatRoundResult, FourRowsKeepTheirLayoutPlaces) {
    GameResult* panel = open(settle("acc1", "Ann", 1, 1) + settle("acc2", "Bo", 1, 1) +
                             settle("acc3", "Cy", 1, 1) + settle("acc4", "Di", -3, -3));
    ASSERT_NE(panel, nullptr);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(row(panel, k)->isVisible());
        // The places are 100, 300, 500 and 700, the same centres that four equal columns of an 800
        // wide panel would give.
        EXPECT_FLOAT_EQ(row(panel, k)->position().x, 100.0f + 200.0f * (k - 1));
    }
    EXPECT_EQ(points(rowOf(panel, "Di")), "-3");
}

} // namespace
