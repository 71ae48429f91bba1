// The final result screen: its rows from the last round's scores and from the dissolved
// room's seats or totals, what an extension costs and whether the player can pay, the continue,
// leave and share buttons, and the screenshot file behind the share.

#include "ResultFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/LoadingLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "support/HttpTestServer.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using GPoker::GPokerResultUI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for the final result screen. Each test gives the screen its data through open() or
// openDissolved(), presses real buttons by their place on the screen, and reads the outcome from
// the widgets, from the messages kept in config_.sent and from the events kept in events_.
class FinalResult : public tabletest::ResultTest {
public:
    void SetUp() override {
        ResultTest::SetUp();
        // The last argument marks the room's owner: Bo owns it, while the player under test is
        // acc1, so the owner mark and the "me" mark fall on different rows.
        seat("acc1", "Ann", 1, false);
        seat("acc2", "Bo", 2, true);
        seat("acc3", "Cy", 3, false);
        // The "binding" value stored here is what the price test later switches between "0" and
        // "1". It decides whether a player who cannot pay may still press the extension button.
        auto* store = new LevelManage();
        ASSERT_TRUE(store->setBuffer("[playerdb=binding,0]", true, BUFFERTYPE(1)));
        player_.insert("playerdb", store);
        // The same number must come back in the analytics call and in both share texts.
        player_.setRoomNumber("201234");
    }

    // The last-round form on the running scene, as the round result panel adds it.
    GPokerResultUI* open(const std::string& text) {
        // The screen gets only a raw pointer, so the fixture owns the record while the screen is
        // up. Assigning a new one frees the former record, which is why tests take the former
        // screen down before they call open() again.
        record_ = scores(text);
        GPokerResultUI* ui = GPokerResultUI::create(record_.get());
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // recorded here and null goes back to the test, which asserts on it.
        EXPECT_NE(ui, nullptr);
        if (ui != nullptr)
            scene()->add(ui, GPokerResultUI::kZOrder, GPokerResultUI::kName);
        return ui;
    }
    // Creates the screen without a record. Its rows come afterwards from initUIBySeatInfo() or
    // initUI(), followed by connectFailedUI(); a test that needs only the buttons may skip these.
    GPokerResultUI* openDissolved() {
        GPokerResultUI* ui = hostkit::create<GPokerResultUI>();
        EXPECT_NE(ui, nullptr);
        if (ui != nullptr)
            scene()->add(ui, GPokerResultUI::kZOrder, GPokerResultUI::kName);
        return ui;
    }
    static hostkit::Node* panel(GPokerResultUI* ui) {
        return ui->getRenderImg()->childByName("ImagePanel");
    }
    // Each shown row as "name points", with "owner" and "me" marks, by the row's x.
    static std::map<float, std::string> rows(GPokerResultUI* ui) {
        // Keyed by x, the rows come out from left to right. Two rows at the same x would overwrite
        // each other, so a caller that checks the number of entries also notices overlapping rows.
        std::map<float, std::string> out;
        for (int k = 1; k <= 4; ++k) {
            hostkit::Node* row = panel(ui)->childByName("wanjia" + std::to_string(k));
            if (!row->isVisible())
                continue;
            // The sign is part of the widget's own text: "Ann +12" has its plus from the screen,
            // not from this helper.
            std::string line = dynamic_cast<hostkit::Text*>(row->childByName("name"))->text() +
                               " " +
                               dynamic_cast<hostkit::BitmapText*>(
                                   row->childByName("jifen")->childByName("jifenshu"))
                                   ->text();
            // Ownership shows only in the picture of the avatar frame, so the picture's name is
            // compared.
            if (dynamic_cast<hostkit::Image*>(row->childByName("biankuang"))->pictureName() ==
                "game/Avatarbox_1.png")
                line += " owner";
            if (row->childByName("wo")->isVisible())
                line += " me";
            out[row->position().x] = line;
        }
        return out;
    }
    // Reads either kind of text widget. A missing node or another kind of widget gives "?", so the
    // comparison in the test fails with a readable value instead of a null access.
    static std::string textOf(GPokerResultUI* ui, const std::string& name) {
        hostkit::Node* node = ui->getRenderImg()->findByName(name);
        if (auto* t = dynamic_cast<hostkit::Text*>(node))
            return t->text();
        if (auto* b = dynamic_cast<hostkit::BitmapText*>(node))
            return b->text();
        return "?";
    }
    // A failed ASSERT leaves only this helper and the calling test runs on, so tests check the
    // effect of the press themselves. The visibility check comes first because the tap goes to a
    // point on the screen, not to the button object.
    void tapButton(hostkit::Button* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisibleInTree());
        driver_.tap(hktest::FrameDriver::centreOf(button));
    }
    // A name that is missing or belongs to something other than a button becomes null in the cast,
    // and tapButton() reports it.
    void tapNamed(GPokerResultUI* ui, const std::string& name) {
        tapButton(dynamic_cast<hostkit::Button*>(ui->getRenderImg()->childByName(name)));
    }

    std::unique_ptr<sLevelManage> record_;
};

TEST_F(FinalResult, RoomTotalsFillOneCentredRowPerPlayerWithThePrice) {
    // The last two arguments differ for Ann and Bo (3 and 12 for Ann), so the expected "+12" shows
    // which of them the row must display.
    GPokerResultUI* ui = open(settle("acc1", "Ann", 3, 12) + settle("acc2", "Bo", -1, -12) +
                              settle("acc3", "Cy", 0, 0));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(scene()->childByName(GPokerResultUI::kName), ui);
    // Three columns of a panel 800 wide, in the record's order.
    const float column = 800.0f / 3;
    const auto shown = rows(ui);
    ASSERT_EQ(shown.size(), 3u);
    std::vector<std::string> lines;
    for (const auto& [x, line] : shown) {
        // Rounds to the nearest column. The centres are at about 133.3, 400 and 666.7; x = 400
        // gives (400 - 133.3) / 266.7 + 0.5 = 1.5, cut to 1. The next line then demands the exact
        // centre of that column.
        const int column_index = static_cast<int>((x - column * 0.5f) / column + 0.5f);
        EXPECT_FLOAT_EQ(x, column * 0.5f + column * column_index);
        lines.push_back(line);
    }
    // Sorting by text makes the comparison independent of the column each player got.
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(lines, ElementsAre("Ann +12 me", "Bo -12 owner", "Cy 0"));
    EXPECT_FALSE(panel(ui)->childByName("wanjia4")->isVisible());
    // Ten rounds cost one card, or 100 gold; the player holds 5 cards and 300 gold.
    EXPECT_EQ(textOf(ui, "shuoming2"), "1");
    EXPECT_EQ(textOf(ui, "shuoming4"), "100");
    EXPECT_EQ(textOf(ui, "shuoming6"), "10");
    EXPECT_EQ(textOf(ui, "shuoming9"), "5");
    EXPECT_EQ(textOf(ui, "shuoming11"), "300");
    // The continue button takes the place of the extension button only once an extension has been
    // sent or showContinueBtn() is called.
    EXPECT_FALSE(ui->getContinueButton()->isVisible());
    EXPECT_TRUE(ui->getRebuyButton()->isEnabled());
}

TEST_F(FinalResult, TheExtensionIsPricedByTheRoundsAndPaidWithCardsGoldOrMoney) {
    hktest::HttpTestServer payServer;
    // The refusal ends the payment without a purchase, so the cases that pay leave cards and gold
    // alone.
    payServer.answer("/pay", 200, R"({"retcode":"fail"})");
    db_.getHttpUpAutoSpript("config")->getLevels("payUrl")->changeStrValue("wxUrl",
                                                                           payServer.url("/pay"));
    struct Case {
        const char* what;
        int rounds;
        int round2;    // "Round2" of the configuration
        int needCard2; // "NeedCard2"
        int rate;      // "oneCard2Gold"
        int cards;
        int gold;
        const char* binding;
        bool enabled;
        bool affordable;
        const char* priceText; // "shuoming2" and "shuoming4"
    };
    // Two cards at a rate of 100 are worth 200 gold. With one card in hand, 100 gold must cover
    // the other: 200 is enough, 99 is not. In these cases the button is enabled when the player
    // can pay or when "binding" is "1".
    const Case cases[] = {
        {"8 rounds for 2 cards: 1 card and gold for one more", 8, 8, 2, 100, 1, 200, "0", true,
         true, "2 200"},
        {"one card short, bound: pays", 8, 8, 2, 100, 1, 99, "1", true, false, "2 200"},
        {"one card short, not bound: cannot press", 8, 8, 2, 100, 1, 99, "0", false, false,
         "2 200"},
        {"no rate: gold buys nothing", 8, 8, 2, 0, 1, 100000, "1", true, false, "2 0"},
        {"no round matches: no price", 7, 8, 2, 100, 50, 5000, "1", true, false, "0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorders are shared by all cases, so leftovers would spoil the exact lists expected
        // below.
        config_.sent.clear();
        events_.clear();
        // Rounds, prices, holdings and binding are all set before open(), because the checks read
        // the new screen at once, with no refresh in between.
        player_.setRoundALL(c.rounds);
        modeConfig()->changeIntValue("Round2", c.round2);
        modeConfig()->changeIntValue("NeedCard2", c.needCard2);
        modeConfig()->changeStrValue("oneCard2Gold", std::to_string(c.rate));
        userStore()->changeIntValue("Card", c.cards);
        userStore()->changeIntValue("Gold", c.gold);
        player_.getLevel("playerdb", "playerdb")->changeStrValue("binding", c.binding);

        GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getRebuyButton()->isEnabled(), c.enabled);
        EXPECT_EQ(ui->isAffordable(), c.affordable);
        EXPECT_EQ(textOf(ui, "shuoming2") + " " + textOf(ui, "shuoming4"), c.priceText);
        // The server counts across cases, so the count is taken before the tap. The three cases
        // that pay wait for requests 1, 2 and 3 in turn.
        const size_t payRequests = payServer.requestCount("/pay");
        if (c.enabled) {
            tapButton(ui->getRebuyButton());
            if (c.affordable) {
                ASSERT_EQ(config_.sent.size(), 1u);
                EXPECT_EQ(config_.sent[0].id, MSG_EXTEND);
                EXPECT_EQ(config_.sent[0].name, "acc1");
                // The order matters as well as the content: the list must match from first to
                // last.
                EXPECT_THAT(events_, ElementsAre("20013", "CLEAR.GAME.NUM.EVENT"));
                EXPECT_TRUE(ui->getContinueButton()->isVisible());
                EXPECT_FALSE(ui->getRebuyButton()->isVisible());
                EXPECT_THAT(hktest::analyticsCalls(),
                            ElementsAre("trackCustomKVEvent Rebuy_EVENT {roomNum=201234}"));
            } else {
                EXPECT_THAT(config_.sent, IsEmpty());
                // A player who is short sends nothing to the game server; the press goes to the
                // payment address instead.
                EXPECT_TRUE(payServer.waitForRequests("/pay", payRequests + 1));
                EXPECT_THAT(payServer.requests().back().body,
                            ::testing::HasSubstr("traceid=acc1&goods=1"));
                // Frames are stepped until the loading layer is gone, so that an unfinished
                // payment does not reach into the next case.
                EXPECT_TRUE(hktest::stepUntil(driver_, [&] {
                    return scene()->childByTag(LoadingLayer::kLoadingTag) == nullptr;
                }));
            }
        }
        hktest::resetServices();
        // The screen goes before the next open() replaces the record it was built from.
        ui->removeFromParent();
        driver_.step();
    }
}

TEST_F(FinalResult, TheContinueActionOutlivesTheHandlerThatRemovesTheScreen) {
    GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    // Brings up the continue button without going through an extension.
    ui->showContinueBtn();
    EXPECT_FALSE(ui->getRebuyButton()->isVisible());
    // As the table screen does: the first event takes the screen away.
    onEvent = [this](const std::string& event) {
        // The screen is removed while its own button is still being handled. The second event must
        // follow all the same, so the action may not rely on the screen still being there.
        if (event == "RESET.GAME.CONTINUE.EVENT")
            scene()->removeByName(GPokerResultUI::kName);
    };
    tapButton(ui->getContinueButton());
    EXPECT_THAT(events_,
                ElementsAre("RESET.GAME.CONTINUE.EVENT", "RESUME_PALY_POSITION_EVENT false"));
    EXPECT_EQ(scene()->childByName(GPokerResultUI::kName), nullptr);
    driver_.step();

    // The dissolved form's layout raises only the first event.
    events_.clear();
    // Without this the handler would take the second screen away too.
    onEvent = nullptr;
    GPokerResultUI* empty = openDissolved();
    ASSERT_NE(empty, nullptr);
    empty->showContinueBtn();
    tapButton(empty->getContinueButton());
    EXPECT_THAT(events_, ElementsAre("RESET.GAME.CONTINUE.EVENT"));
}

TEST_F(FinalResult, DissolvedFormsShowSeatedPlayersFirstAndCloseOnContinue) {
    // Four seat records on a three-seat table: the player who left gives way.
    auto* seats = new LevelManage();
    // Bo, with Online 2, is the one who loses his row; Cy, with Online 0, keeps his. Di has no
    // LastTotalPoint and must show a plain 0.
    ASSERT_TRUE(seats->setBuffer("[acc1=NickName,Ann,Online,1,LastTotalPoint,7]"
                                 "[acc2=NickName,Bo,Online,2,LastTotalPoint,3]"
                                 "[acc3=NickName,Cy,Online,0,LastTotalPoint,-7]"
                                 "[acc4=NickName,Di,Online,1]",
                                 true, BUFFERTYPE(1)));
    GPokerResultUI* ui = openDissolved();
    ASSERT_NE(ui, nullptr);
    ui->initUIBySeatInfo(seats);
    // Called after the rows are filled. It turns the screen into the closing form, without price,
    // extension button or leave button.
    EXPECT_TRUE(ui->connectFailedUI());
    std::vector<std::string> lines;
    for (const auto& entry : rows(ui))
        lines.push_back(entry.second);
    std::sort(lines.begin(), lines.end());
    // No owner frame in this form, though acc2 owns the room.
    EXPECT_THAT(lines, ElementsAre("Ann +7 me", "Cy -7", "Di 0"));
    EXPECT_FALSE(ui->getRenderImg()->findByName("shuoming")->isVisible());
    EXPECT_FALSE(ui->getRebuyButton()->isVisible());
    EXPECT_FALSE(ui->getLeaveButton()->isVisible());
    tapButton(ui->getContinueButton());
    EXPECT_EQ(scene()->childByName(GPokerResultUI::kName), nullptr);
    // Here continue only closes the screen. The dissolved form that has not been through
    // connectFailedUI() raises RESET.GAME.CONTINUE.EVENT instead.
    EXPECT_THAT(events_, IsEmpty());
    driver_.step();

    auto* totals = new LevelManage();
    // These records carry no Online value: initUI() gives each total a row.
    ASSERT_TRUE(totals->setBuffer("[acc1=NickName,Ann,LastTotalPoint,5]"
                                  "[acc2=NickName,Bo,LastTotalPoint,-3]"
                                  "[acc3=NickName,Cy,LastTotalPoint,0]",
                                  true, BUFFERTYPE(1)));
    GPokerResultUI* lost = openDissolved();
    ASSERT_NE(lost, nullptr);
    lost->initUI(totals);
    lost->connectFailedUI();
    lines.clear();
    for (const auto& entry : rows(lost))
        lines.push_back(entry.second);
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(lines, ElementsAre("Ann +5 me", "Bo -3", "Cy 0"));
}

TEST_F(FinalResult, LeavingForgetsTheRoomAndTellsTheGameServerOnlyFromTheGameScene) {
    GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    tapNamed(ui, "likaifangjian");
    EXPECT_EQ(scene()->childByName(GPokerResultUI::kName), nullptr);
    ASSERT_EQ(config_.sent.size(), 1u);
    EXPECT_EQ(config_.sent[0].id, MSG_LEAVE_ROOM);
    EXPECT_EQ(config_.sent[0].name, "acc1");
    EXPECT_EQ(userStore()->getStrValue("roomNumber"), "0");
    driver_.step();

    config_.sent.clear();
    // Puts the number back, so that the "0" expected at the end can only come from the second
    // leave.
    userStore()->changeStrValue("roomNumber", "201234");
    // Outside the game scene the room is still forgotten, but no leave message may go out.
    enter(CCSceneList::SceneId_Login);
    ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    tapNamed(ui, "likaifangjian");
    EXPECT_THAT(config_.sent, IsEmpty());
    EXPECT_EQ(userStore()->getStrValue("roomNumber"), "0");
}

TEST_F(FinalResult, SharingWritesTheScreenshotAndSharesItsPathOnTheNextTick) {
    GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    const std::string path = hostkit::Files::get().writablePath() + "share.png";
    tapNamed(ui, "weixinfengxiang");
    // The file is there at once; the share waits for the scene's next tick.
    ASSERT_TRUE(std::filesystem::exists(path));
    // The picture shows the result panel where the screen has it: its backdrop
    // ("game/final_bg.png", 1000 x 560, centred) in its own colour around its widgets.
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(hostkit::decodePng(hostkit::Files::get().readAll(path), &w, &h, &rgba, &error))
        << error;
    const hostkit::Size visible = hostkit::Director::get().visibleSize();
    EXPECT_EQ(w, static_cast<int>(visible.width));
    EXPECT_EQ(h, static_cast<int>(visible.height));
    size_t backdrop = 0;
    // Each pixel takes four bytes, and one counts only if red, green and blue all match the
    // backdrop exactly. Of its 560,000 pixels more than 140,000 must show, but not all, since the
    // widgets cover some.
    for (size_t i = 0; i < rgba.size(); i += 4)
        backdrop += rgba[i] == 0x2A && rgba[i + 1] == 0x1E && rgba[i + 2] == 0x14 ? 1 : 0;
    EXPECT_GT(backdrop, 1000u * 560u / 4) << "the backdrop shows";
    EXPECT_LT(backdrop, 1000u * 560u) << "with the panel's widgets over it";
    EXPECT_THAT(hktest::javaCalls(), IsEmpty());
    // Removing the screen before the tick shows that the waiting share does not depend on it.
    ui->removeFromParent();
    driver_.step();
    const std::string s = "Ljava/lang/String;";
    // The recorded call is the method name, its JNI signature (three strings, no result) and then
    // the quoted title, text and file path.
    EXPECT_THAT(hktest::javaCalls(),
                ElementsAre("requestShareToWX(" + s + s + s +
                            ")V \"澜鹊十三水【房号：201234】\" "
                            "\"我在澜鹊十三水玩牌，房号：201234，速度来加入！\" \"" +
                            path + "\""));

    // A picture that cannot be written is not shared, stale or missing.
    hktest::resetServices();
    std::filesystem::remove(path);
    // A directory under the file's name makes the write fail while the path still exists, so a
    // check for mere existence would not be enough to hold the share back.
    std::filesystem::create_directory(path);
    ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    // A failed write is reported by the return value, and the callback must not run.
    EXPECT_FALSE(ui->saveScreenshot("share.png", [](const std::string&) { ADD_FAILURE(); }));
    tapNamed(ui, "weixinfengxiang");
    // More ticks than a good share needs, so that a late one would still be caught.
    driver_.step(3);
    EXPECT_THAT(hktest::javaCalls(), IsEmpty());
}

// Share pressed twice before the tick shares the picture once; pressed again later, again.
TEST_F(FinalResult, ShareTwiceInOneTickSharesOnce) {
    GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    // Counts only share calls, so other recorded Java calls do not disturb the result.
    auto shares = [] {
        size_t n = 0;
        for (const std::string& call : hktest::javaCalls())
            n += call.find("requestShareToWX") != std::string::npos ? 1 : 0;
        return n;
    };
    tapNamed(ui, "weixinfengxiang");
    tapNamed(ui, "weixinfengxiang");
    driver_.step(3);
    EXPECT_EQ(shares(), 1u);
    // Once the tick has passed, a new press counts again. The recorder was not reset, so the total
    // goes from 1 to 2.
    tapNamed(ui, "weixinfengxiang");
    driver_.step();
    EXPECT_EQ(shares(), 2u);
}

TEST_F(FinalResult, AnExtensionThatCannotBeSentIsNotShownAsAsked) {
    // Makes the send fail although the player can pay; the check on isAffordable() below makes
    // sure the press takes the sending path and not the payment one.
    config_.refuseSends = true;
    GPokerResultUI* ui = open(settle("acc1", "Ann", 1, 1));
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->isAffordable());
    tapButton(ui->getRebuyButton());
    // The events and the change of buttons depend on a successful send. After a refusal the
    // extension button stays, so the player can press it again.
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_FALSE(ui->getContinueButton()->isVisible());
    EXPECT_TRUE(ui->getRebuyButton()->isVisible());
}

} // namespace
