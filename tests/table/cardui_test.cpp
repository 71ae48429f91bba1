// The arrangement screen over a real table controller: a dealt hand in the fan, rows placed by
// their buttons, taps and the automatic last row, every row-order refusal with its tip, the hint
// buttons, the submission and the special-hand offer.

#include "TableFixture.h"

#include "CardText.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/PokerCard.h"
#include "GameTable/GPoker/SpecialCardUI.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::CardUI;
using hostkit::Button;
using hostkit::Node;
using tabletest::cards;
using tabletest::text;

// A straight flush, a full house and a high card: back, middle and front in a sound order.
const char* const kHand = "AS KS QS JS 10S 9H 9D 9C 4S 4H 7H 3D 2C";
const char* const kBack = "AS KS QS JS 10S";
const char* const kMiddle = "9H 9D 9C 4S 4H";
const char* const kFront = "7H 3D 2C";
const char* const kRowNames[] = {"toudao", "zhongdao", "weidao"};

class CardUITest : public tabletest::TableTest {
public:
    void SetUp() override {
        TableTest::SetUp();
        hktest::useGameScreen();
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(hostkit::loadSpriteSheet(GPoker::PokerCard::kSheet));
        player_.makeSeats()->insertPlayer(kOwn, "Ann", "http://h/acc1.png", 1, 0, true);
        open();
        logic_->loadUser(false);
    }
    void TearDown() override {
        if (ui_ != nullptr)
            ui_->removeFromParent();
        ui_ = nullptr;
        hostkit::removeSpriteSheet(GPoker::PokerCard::kSheet);
        TableTest::TearDown();
    }

    // A table and a screen as each test starts with, for one case of a table of cases.
    void freshTable() {
        TearDown();
        SetUp();
    }
    // The deal through the controller, then the screen shows it.
    void dealt(const std::string& hand, int special, bool allAtOnce) {
        ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(hand), special, 1)), 1);
        if (ui_ == nullptr) {
            ui_ = CardUI::create(logic_.get());
            ASSERT_NE(ui_, nullptr);
            game_->add(ui_, 100);
        }
        ui_->addHandCardList(&table_.lastDeal, allAtOnce);
        if (!allAtOnce)
            driver_.advance(1.5);
        config_.sent.clear();
        hktest::resetServices();
    }

    Node* row(int r) const { return ui_->getBase()->findByName(kRowNames[r]); }
    Button* ok(int r) const { return dynamic_cast<Button*>(row(r)->findByName("queding")); }
    Button* cancel(int r) const { return dynamic_cast<Button*>(row(r)->findByName("quxiao")); }
    Button* submit() const {
        return dynamic_cast<Button*>(row(2)->parent()->childByName("queding"));
    }
    Button* hint(int k) const {
        return dynamic_cast<Button*>(ui_->getBase()->findByName("peipai0" + std::to_string(k)));
    }
    hostkit::Image* slot(int r, int i) const {
        return dynamic_cast<hostkit::Image*>(row(r)->findByName("pai" + std::to_string(i + 1)));
    }
    bool tap(Node* node) {
        EXPECT_NE(node, nullptr);
        return node != nullptr && driver_.tap(hktest::FrameDriver::centreOf(node));
    }
    void raise(const std::string& hand) {
        ui_->getCardList()->upCards(cards(hand));
        driver_.advance(0.3);
    }
    std::string fan() const {
        std::vector<POKER> left;
        ui_->getCardList()->getLeftCardToPoker(left);
        return text(left);
    }
    std::string raised() const {
        std::vector<POKER> up;
        ui_->getCardList()->getUpCards(&up);
        return text(up);
    }
    std::vector<POKER> rowOf(int r) const {
        std::vector<POKER> out;
        if (r == 0)
            logic_->GetOne(out);
        else if (r == 1)
            logic_->GetTwo(out);
        else
            logic_->GetThree(out);
        return out;
    }
    bool placed(int r) const { return !rowOf(r).empty(); }
    // The key of the tip over the back row ("" for none), which is then taken away.
    std::string takeTip() {
        Node* tip = row(2)->childByName("Tag_TipLayout");
        if (tip == nullptr)
            return "";
        auto* label =
            tip->children().empty() ? nullptr : dynamic_cast<hostkit::Text*>(tip->children()[0]);
        std::string key = "?";
        for (const char* k : {"GAME_1", "GAME_2", "GAME_3", "GAME_4"}) {
            if (label != nullptr && label->text() == db_.getText2(k, "Text_China"))
                key = k;
        }
        tip->removeFromParent();
        return key;
    }
    static size_t played(const std::string& file) {
        size_t n = 0;
        for (const std::string& path : hktest::playedEffects())
            n += path == file ? 1 : 0;
        return n;
    }
    // A row as the screen shows it: its slots, confirm and cancel buttons and category picture.
    void expectShown(int r, bool shown) {
        const size_t count = r == 0 ? 3 : 5;
        const std::vector<POKER> cardsOf = rowOf(r);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(slot(r, static_cast<int>(i)), nullptr);
            EXPECT_EQ(slot(r, static_cast<int>(i))->isVisible(), shown);
            if (shown) {
                EXPECT_EQ(slot(r, static_cast<int>(i))->pictureName(),
                          GPoker::PokerCard::getCardTextureFileName(cardsOf.at(i).suit,
                                                                    cardsOf.at(i).point));
            }
        }
        EXPECT_EQ(ok(r)->isVisible(), !shown);
        EXPECT_EQ(cancel(r)->isVisible(), shown);
        auto* type = dynamic_cast<hostkit::Sprite*>(row(r)->findByName("paixing"));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->isVisible(), shown);
    }
    std::string typePicture(int r) const {
        return dynamic_cast<hostkit::Sprite*>(row(r)->findByName("paixing"))->pictureName();
    }
    // The 13 cards of the one arrangement sent, in order, and its special type.
    std::pair<std::string, std::string> sentArrangement() const {
        if (config_.sent.size() != 1 || config_.sent[0].id != MSG_ARRANGE ||
            !config_.sent[0].groups)
            return {"none", ""};
        std::vector<POKER> out;
        for (int i = 0; i < 13; ++i) {
            const Levels* g = config_.sent[0].groups->getLevels(std::to_string(i));
            if (g == nullptr)
                return {"short", ""};
            out.push_back(POKER(static_cast<int8_t>(g->getIntValue("PokerSuit")),
                                static_cast<int8_t>(g->getIntValue("PokerPoint"))));
        }
        const Levels* special = config_.sent[0].groups->getLevels("PokerSpecialType");
        return {text(out), special ? special->getStrValue("SpecialType") : ""};
    }
    bool loading() const { return game_->childByTag(LoadingLayer::kLoadingTag) != nullptr; }

    CardUI* ui_ = nullptr;
    hktest::ServiceScope services_;
};

TEST_F(CardUITest, TheLayoutStartsWithEmptyRowsAndTheDealInTheFan) {
    dealt(kHand, 0, true);
    EXPECT_EQ(fan(), "AS KS QS JS 10S 9H 9C 9D 7H 4S 4H 3D 2C");
    // The fan takes the place of the "pai" picture.
    Node* spot = ui_->getBase()->findByName("shoupai")->findByName("pai");
    EXPECT_EQ(ui_->getCardList()->parent(), spot->parent());
    EXPECT_EQ(ui_->getCardList()->position(), spot->position());
    EXPECT_EQ(dynamic_cast<hostkit::Image*>(spot)->pictureName(), "small_black.png");
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        expectShown(r, false);
        EXPECT_EQ(ok(r)->tag(), 2001 + r);
        EXPECT_EQ(cancel(r)->tag(), 3001 + r);
    }
    // Hint k is enabled exactly when the controller has a candidate of category k + 1: this hand
    // holds pairs, two pairs, three of a kind, a straight, a flush, a full house and a straight
    // flush, but no four of a kind.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(hint(k)->isEnabled(), logic_->canBtnTipsShow(k + 1)) << k;
    EXPECT_FALSE(hint(7)->isEnabled());
    EXPECT_TRUE(hint(8)->isEnabled());
    EXPECT_FALSE(ui_->getBase()->findByName("specialCard")->isVisible());
    EXPECT_TRUE(submit()->pressedZoom());
}

TEST_F(CardUITest, RowsPlacedByButtonAndTapThenTheLastRowByItselfAndSubmitted) {
    dealt(kHand, 0, true);
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    EXPECT_TRUE(tabletest::sameCards(rowOf(2), cards(kBack)));
    expectShown(2, true);
    EXPECT_EQ(typePicture(2), "game/paixing09.png");
    EXPECT_EQ(fan(), "9H 9C 9D 7H 4S 4H 3D 2C");
    EXPECT_EQ(played("GPoker/audio/Special_Dispatch.mp3"), 1u); // the batch left the fan

    // A tap on the empty middle row places the five raised cards; the three left become the
    // front row by themselves.
    raise(kMiddle);
    EXPECT_TRUE(tap(row(1)));
    EXPECT_TRUE(tabletest::sameCards(rowOf(1), cards(kMiddle)));
    EXPECT_TRUE(tabletest::sameCards(rowOf(0), cards(kFront)));
    EXPECT_EQ(fan(), "");
    for (int r = 0; r < 3; ++r)
        expectShown(r, true);
    EXPECT_EQ(typePicture(1), "game/paixing07.png");
    EXPECT_EQ(typePicture(0), "game/paixing01.png");
    EXPECT_EQ(takeTip(), "");
    // Every hint is off with no card left.
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(hint(k)->isEnabled()) << k;

    EXPECT_FALSE(loading());
    EXPECT_TRUE(tap(submit()));
    const auto arrangement = sentArrangement();
    std::vector<POKER> order = rowOf(0);
    for (int r : {1, 2}) {
        const std::vector<POKER> more = rowOf(r);
        order.insert(order.end(), more.begin(), more.end());
    }
    EXPECT_EQ(arrangement.first, text(order));
    EXPECT_EQ(arrangement.second, "0");
    EXPECT_TRUE(loading());
}

struct Refusal {
    const char* what;
    // Rows placed first through the screen: front, middle, back ("" leaves it empty).
    const char* front;
    const char* middle;
    const char* back;
    const char* raise;
    int press;         // 0-2 a confirm button, 10-12 a tap on a row widget
    const char* tip;   // "" when nothing is refused
    const char* after; // the rows placed afterwards: "f", "m", "b" or "-" each
    bool wrongSound;   // only the front row's confirm plays it
};

TEST_F(CardUITest, RowOrderRefusalsAndSilentCounts) {
    const Refusal cases[] = {
        {"front confirm over a middle it beats", "", "4S 4H 7H 3D 2C", "", "9H 9D 9C", 0, "GAME_1",
         "-m-", true},
        {"front confirm under a middle that beats it; the back follows", "", "9H 9D 9C 4S 4H", "",
         "7H 3D 2C", 0, "", "fmb", false},
        {"front tap with one card over the middle", "", "KS 9H 7H 3D 2C", "", "AS", 10, "GAME_1",
         "-m-", false},
        {"front tap with two cards under the middle", "", "9H 9D 9C 4S 4H", "", "7H 3D", 10, "",
         "-m-", false},
        {"front confirm with two cards", "", "", "", "7H 3D", 0, "", "---", false},
        {"middle confirm not beating the front", "9H 9D 9C", "", "", "4S 4H 7H 3D 2C", 1, "GAME_3",
         "f--", false},
        {"middle confirm beating the back", "", "", "9H 9D 9C 4S 4H", "AS KS QS JS 10S", 1,
         "GAME_4", "--b", false},
        {"middle tap beating the back", "", "", "9H 9D 9C 4S 4H", "AS KS QS JS 10S", 11, "GAME_4",
         "--b", false},
        {"middle tap with four cards", "", "", "", "AS KS QS JS", 11, "", "---", false},
        {"back confirm under the middle", "", "AS KS QS JS 10S", "", "9H 9D 9C 4S 4H", 2, "GAME_2",
         "-m-", false},
        {"back tap under the middle", "", "AS KS QS JS 10S", "", "9H 9D 9C 4S 4H", 12, "GAME_4",
         "-m-", false},
        {"back tap not beating the front", "9H 9D 9C", "", "", "4S 4H 7H 3D 2C", 12, "GAME_3",
         "f--", false},
        {"back confirm with six cards", "", "", "", "AS KS QS JS 10S 9H", 2, "", "---", false},
        {"back tap over the middle; the front follows", "", "9H 9D 9C 4S 4H", "", "AS KS QS JS 10S",
         12, "", "fmb", false},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        freshTable();
        dealt(kHand, 0, true);
        // Rows set up through the controller, then shown as the screen shows them.
        if (*c.front) {
            ASSERT_TRUE(logic_->SetOne(cards(c.front)));
        }
        if (*c.middle) {
            ASSERT_TRUE(logic_->SetTwo(cards(c.middle)));
        }
        if (*c.back) {
            ASSERT_TRUE(logic_->SetThree(cards(c.back)));
        }
        if (*c.front)
            ui_->addFirstCardList();
        if (*c.middle)
            ui_->addSecondCardList();
        if (*c.back)
            ui_->addThirdCardList();
        raise(c.raise);
        hktest::resetServices();
        EXPECT_TRUE(tap(c.press >= 10 ? row(c.press - 10) : static_cast<Node*>(ok(c.press))));
        EXPECT_EQ(takeTip(), c.tip);
        const std::string after =
            std::string(placed(0) ? "f" : "-") + (placed(1) ? "m" : "-") + (placed(2) ? "b" : "-");
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(played("GPoker/audio/false.mp3"), c.wrongSound ? 1u : 0u);
    }
}

TEST_F(CardUITest, TheLastFiveBecomeTheMiddleRowWhenTheOrderHolds) {
    struct Case {
        const char* front;
        const char* back;
        bool byTap; // the retry: a tap on the empty middle row, else its confirm button
        const char* tip;
    };
    // The hand's own rows; then a front the last five cannot beat; then a back they beat.
    const Case cases[] = {
        {kFront, kBack, false, ""},
        {"9H 9D 9C", "AS KS QS JS 10S", false, "GAME_3"},
        {"7H 3D 2C", "4S 4H AS KS QS", true, "GAME_4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " / " + c.back + (c.byTap ? " tap" : " confirm"));
        freshTable();
        dealt(kHand, 0, true);
        raise(c.back);
        EXPECT_TRUE(tap(ok(2)));
        raise(c.front);
        EXPECT_TRUE(tap(ok(0)));
        ASSERT_TRUE(placed(0));
        ASSERT_TRUE(placed(2));
        EXPECT_EQ(takeTip(), c.tip) << "placing the front checks the rest";
        if (*c.tip == 0) {
            EXPECT_TRUE(placed(1));
            continue;
        }
        // Nothing raised: the middle's confirm, or a tap on it, tries the last five again.
        EXPECT_FALSE(placed(1));
        EXPECT_EQ(raised(), "");
        EXPECT_TRUE(tap(c.byTap ? row(1) : static_cast<Node*>(ok(1))));
        EXPECT_EQ(takeTip(), c.tip);
        EXPECT_FALSE(placed(1));
    }
}

TEST_F(CardUITest, APlacedRowComesBackToTheFanSortedAndCancelPlacesNothingMore) {
    dealt(kHand, 0, true);
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    ASSERT_TRUE(placed(2));
    // A tap on the placed row gives its cards back lowered and in card order.
    EXPECT_TRUE(tap(row(2)));
    EXPECT_FALSE(placed(2));
    expectShown(2, false);
    EXPECT_EQ(fan(), "AS KS QS JS 10S 9H 9C 9D 7H 4S 4H 3D 2C");
    EXPECT_EQ(raised(), "");

    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    raise(kMiddle);
    EXPECT_TRUE(tap(ok(1)));
    ASSERT_TRUE(placed(0)) << "the last three placed themselves";
    // Cancel buttons take rows back and place nothing by themselves.
    EXPECT_TRUE(tap(cancel(1)));
    EXPECT_FALSE(placed(1));
    expectShown(1, false);
    EXPECT_EQ(fan(), "9H 9C 9D 4S 4H");
    EXPECT_TRUE(tap(cancel(0)));
    EXPECT_FALSE(placed(0));
    EXPECT_FALSE(placed(1));
    expectShown(0, false);
    EXPECT_EQ(fan(), "9H 9C 9D 7H 4S 4H 3D 2C");
    EXPECT_FALSE(cancel(0)->isVisible());

    // The room's horse card wears its sign in the row and loses it with the row.
    player_.setHorseCard(GPoker::PokerCard::getCardTextureFileName(4, 14));
    EXPECT_TRUE(tap(cancel(2)));
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    size_t signs = 0;
    for (int i = 0; i < 5; ++i)
        signs += slot(2, i)->childByName("Morse") != nullptr ? 1 : 0;
    EXPECT_EQ(signs, 1u);
    EXPECT_TRUE(tap(cancel(2)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slot(2, i)->childByName("Morse"), nullptr);
    player_.setHorseCard("");
}

TEST_F(CardUITest, SubmissionChecksTheOrderAndSendsOnlyCompleteRows) {
    struct Case {
        const char* front;
        const char* middle;
        const char* back;
        const char* tip;
        bool sent;
    };
    const Case cases[] = {
        {"9H 9D 9C", "4S 4H 7H 3D 2C", "AS KS QS JS 10S", "GAME_3", false},
        {"7H 3D 2C", "AS KS QS JS 10S", "9H 9D 9C 4S 4H", "GAME_2", false},
        {"7H 3D 2C", "9H 9D 9C 4S 4H", "", "", false},
        {"7H 3D 2C", "9H 9D 9C 4S 4H", "AS KS QS JS 10S", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " / " + c.middle + " / " + c.back);
        freshTable();
        dealt(kHand, 0, true);
        ASSERT_TRUE(logic_->SetOne(cards(c.front)));
        ASSERT_TRUE(logic_->SetTwo(cards(c.middle)));
        if (*c.back) {
            ASSERT_TRUE(logic_->SetThree(cards(c.back)));
        }
        EXPECT_TRUE(tap(submit()));
        EXPECT_EQ(takeTip(), c.tip);
        EXPECT_EQ(sentArrangement().first != "none", c.sent);
        EXPECT_EQ(loading(), c.sent);
        if (c.sent) {
            std::vector<POKER> order = rowOf(0);
            for (int r : {1, 2}) {
                const std::vector<POKER> more = rowOf(r);
                order.insert(order.end(), more.begin(), more.end());
            }
            EXPECT_EQ(sentArrangement(), std::make_pair(text(order), std::string("0")));
        }
    }
}

TEST_F(CardUITest, WithoutTheArrangementTemplateNothingIsSentAndNoWaitShows) {
    dealt(kHand, 0, true);
    ASSERT_TRUE(logic_->SetOne(cards(kFront)));
    ASSERT_TRUE(logic_->SetTwo(cards(kMiddle)));
    ASSERT_TRUE(logic_->SetThree(cards(kBack)));
    db_.getdatatoS()->delLevels("PokerInfo");
    EXPECT_TRUE(tap(submit()));
    EXPECT_EQ(sentArrangement().first, "none");
    EXPECT_FALSE(loading());
    EXPECT_FALSE(hostkit::messageBoxes().empty());
}

TEST_F(CardUITest, HintButtonsStepThroughCandidatesAndATapOutsideRestartsThem) {
    dealt(kHand, 0, false); // one by one: the fan restarts the walkers
    ASSERT_EQ(fan(), "AS KS QS JS 10S 9H 9C 9D 7H 4S 4H 3D 2C");
    // Six spades: the flush hint steps through their five-card flushes.
    EXPECT_TRUE(tap(hint(5)));
    const std::string first = raised();
    EXPECT_EQ(played("sound/click01.mp3"), 1u);
    EXPECT_TRUE(tap(hint(5)));
    const std::string second = raised();
    for (const std::string& flush : {first, second}) {
        const std::vector<POKER> shown = cards(flush);
        EXPECT_EQ(shown.size(), 5u) << flush;
        for (const POKER& c : shown)
            EXPECT_EQ(c.suit, 4) << flush;
    }
    EXPECT_NE(first, second) << "a second press raises the next flush";
    EXPECT_NE(logic_->hintIndex(GPoker::GameTableLogic::kFlushHint), 0);

    // A tap on the table outside the fan lowers all and restarts the walkers.
    EXPECT_FALSE(driver_.tap(hostkit::Point(800, 620)));
    EXPECT_EQ(logic_->hintIndex(GPoker::GameTableLogic::kFlushHint), 0);
    driver_.advance(0.5);
    EXPECT_EQ(raised(), "");
    EXPECT_TRUE(tap(hint(5)));
    EXPECT_EQ(raised(), first);

    // The straight flush hint raises the five spades; placed, the hint goes off.
    EXPECT_TRUE(tap(hint(8)));
    EXPECT_EQ(raised(), kBack);
    EXPECT_TRUE(tap(ok(2)));
    EXPECT_FALSE(hint(8)->isEnabled());
    // A disabled hint does nothing.
    EXPECT_FALSE(hint(7)->isEnabled());
    raise("");
    tap(hint(7));
    EXPECT_EQ(raised(), "");
}

TEST_F(CardUITest, ADealOneByOneOffersTheSpecialHandAfterTheLastCardAndPlacesNothingMeanwhile) {
    ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand), 1, 1)), 1);
    ui_ = CardUI::create(logic_.get());
    ASSERT_NE(ui_, nullptr);
    game_->add(ui_, 100);
    ui_->addHandCardList(&table_.lastDeal, false);
    Node* offer = ui_->getBase()->findByName("specialCard");
    driver_.advance(0.55);
    ASSERT_EQ(ui_->getCardList()->cards().size(), 5u);
    // Five cards so far: no row takes them, nor does the last-row rule.
    raise(fan());
    EXPECT_TRUE(tap(ok(2)));
    EXPECT_TRUE(tap(row(1)));
    EXPECT_FALSE(placed(1));
    EXPECT_FALSE(placed(2));
    EXPECT_FALSE(offer->isVisible());
    driver_.advance(0.8); // the last card, then the end of the deal
    EXPECT_TRUE(ui_->getCardList()->isDealing() == false);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(dynamic_cast<hostkit::Image*>(offer->findByName("specialCardImage"))->pictureName(),
              "game/paixing12.png");
}

TEST_F(CardUITest, TheSpecialHandIsSubmittedInDealtOrderWithItsType) {
    // Dealt order, not card order: the split takes the cards as they came.
    const char* dealtOrder = "2C 3D 7H 9H 9D 9C 4S 4H AS KS QS JS 10S";
    ASSERT_NE(ReconnectLoading::create(game_), nullptr);
    dealt(dealtOrder, 4, true);
    // The deal's end fades the overlay out, then it goes.
    auto* overlay = dynamic_cast<ReconnectLoading*>(game_->childByName(ReconnectLoading::kName));
    ASSERT_NE(overlay, nullptr) << "fading, not taken away at once";
    driver_.advance(0.25);
    EXPECT_EQ(game_->childByName(ReconnectLoading::kName), overlay);
    EXPECT_LT(overlay->getPanel()->opacity(), 255);
    driver_.advance(0.3);
    EXPECT_EQ(game_->childByName(ReconnectLoading::kName), nullptr);
    Node* offer = ui_->getBase()->findByName("specialCard");
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(dynamic_cast<hostkit::Image*>(offer->findByName("specialCardImage"))->pictureName(),
              "game/paixing13.png");
    EXPECT_TRUE(tap(offer));
    EXPECT_TRUE(tap(offer)) << "the dialog is up: a second press opens nothing";
    std::vector<GPoker::SpecialCardUI*> dialogs;
    for (Node* child : ui_->children()) {
        if (auto* d = dynamic_cast<GPoker::SpecialCardUI*>(child))
            dialogs.push_back(d);
    }
    ASSERT_EQ(dialogs.size(), 1u);
    Node* base = dialogs[0]->findByName("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(dynamic_cast<hostkit::Image*>(base->findByName("paixing"))->pictureName(),
              "game/paixing13.png");
    EXPECT_EQ(played("GPoker/audio/exception.mp3"), 1u);

    // Cancel closes it; a new press opens another, whose confirm submits the hand.
    EXPECT_TRUE(tap(base->findByName("cancel")));
    driver_.step();
    EXPECT_EQ(dialogs[0]->parent(), nullptr);
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_TRUE(tap(offer));
    GPoker::SpecialCardUI* again = nullptr;
    for (Node* child : ui_->children()) {
        if (auto* d = dynamic_cast<GPoker::SpecialCardUI*>(child))
            again = d;
    }
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(tap(again->findByName("base")->findByName("queding")));
    EXPECT_EQ(sentArrangement(), std::make_pair(std::string(dealtOrder), std::string("4")));
    EXPECT_TRUE(loading());
    EXPECT_EQ(again->parent(), nullptr);
    EXPECT_EQ(played("sound/click_ture.wav"), 1u);
}

TEST_F(CardUITest, AHandWithoutThirteenCardsIsNeitherOfferedNorSubmittedAsSpecial) {
    dealt(kHand, 0, true);
    // A short hand as a deal may bring it (the controller skips missing card groups).
    MY_DEAL shortHand;
    shortHand.specialType = 2;
    shortHand.cards = cards("AS KS QS JS 10S 9H 9D 9C 4S 4H 7H 3D");
    ui_->addHandCardList(&shortHand, true);
    EXPECT_EQ(ui_->getCardList()->cards().size(), 12u);
    EXPECT_FALSE(ui_->getBase()->findByName("specialCard")->isVisible());
    ui_->CallAllUp();
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_FALSE(loading());
    ui_->addHandCardList(&table_.lastDeal, true);
    EXPECT_FALSE(ui_->getBase()->findByName("specialCard")->isVisible()) << "type 0";
}

TEST_F(CardUITest, ANewDealIntoTheSameScreenStartsFromAnEmptyFan) {
    dealt(kHand, 0, true);
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    ui_->clear();
    EXPECT_EQ(fan(), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(slot(2, i)->isVisible());
    dealt(kHand, 0, true);
    EXPECT_EQ(ui_->getCardList()->cards().size(), 13u);
    ui_->addHandCardList(nullptr, true);
    EXPECT_EQ(ui_->getCardList()->cards().size(), 13u);
}

} // namespace

namespace {

class CardUILayoutTest : public CardUITest {
public:
    // Game02.csb and Game06.csb of the writable folder, found before the pack's.
    void useLayouts(const std::string& game02, const std::string& game06) {
        hostkit::Files& files = hostkit::Files::get();
        ASSERT_TRUE(files.writeWhole("Game02.csb", game02.data(), game02.size()));
        ASSERT_TRUE(files.writeWhole("Game06.csb", game06.data(), game06.size()));
        saved_ = files.searchPaths();
        std::vector<std::string> paths = saved_;
        paths.insert(paths.begin(), files.writablePath());
        files.setSearchPaths(paths);
    }
    void TearDown() override {
        if (!saved_.empty())
            hostkit::Files::get().setSearchPaths(saved_);
        CardUITest::TearDown();
    }
    std::vector<std::string> saved_;
};

TEST_F(CardUILayoutTest, MissingWidgetsAreSkipped) {
    // Only the fan's place: no rows, hints, submit or offer button.
    useLayouts(R"({ "root": { "kind": "node", "children": [
        { "kind": "layout", "name": "base", "children": [
          { "kind": "node", "name": "shoupai", "children": [
            { "kind": "image", "name": "pai", "position": [568, 130] } ] } ] } ] } })",
               R"({ "root": { "kind": "node" } })");
    dealt(kHand, 3, true);
    ASSERT_NE(ui_->getCardList(), nullptr);
    EXPECT_EQ(ui_->getCardList()->cards().size(), 13u);
    for (auto phase : {hostkit::TouchPhase::Began, hostkit::TouchPhase::Ended}) {
        ui_->Ok(nullptr, phase);
        ui_->Cancel(nullptr, phase);
        ui_->BandEvent(nullptr, phase);
        ui_->CardType(nullptr, phase);
        ui_->OpenCards(nullptr, phase);
    }
    // The last-row rule still places rows it has no slots for, without a tip to show.
    ASSERT_TRUE(logic_->SetTwo(cards(kMiddle)));
    ASSERT_TRUE(logic_->SetThree(cards(kBack)));
    ui_->getCardList()->removeCardAllOnce(cards(kMiddle + std::string(" ") + kBack));
    ui_->callLeftUp();
    EXPECT_TRUE(placed(0));
    ui_->OpenCards(nullptr, hostkit::TouchPhase::Ended);
    EXPECT_EQ(sentArrangement().second, "0");

    // A dialog without its widgets still opens, plays its sound and closes.
    hktest::resetServices();
    GPoker::SpecialCardUI* dialog = GPoker::SpecialCardUI::CreateSpecialUI(3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(played("GPoker/audio/exception.mp3"), 1u);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

TEST_F(CardUILayoutTest, WithoutItsLayoutTheScreenShowsNothingAndDoesNothing) {
    useLayouts("not a layout", "[]");
    dealt(kHand, 1, true);
    EXPECT_EQ(ui_->getBase(), nullptr);
    EXPECT_EQ(ui_->getCardList(), nullptr);
    ui_->callLeftUp();
    ui_->CallAllUp(); // the hand is kept: the special hand can still be sent
    EXPECT_EQ(sentArrangement().second, "1");
}

TEST_F(CardUITest, ADialogOfAnotherTypeKeepsItsLayoutsPicture) {
    for (int type : {0, 6, -1}) {
        GPoker::SpecialCardUI* dialog = GPoker::SpecialCardUI::CreateSpecialUI(type);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dynamic_cast<hostkit::Image*>(dialog->findByName("paixing"))->pictureName(),
                  "game/paixing12.png")
            << type;
    }
    EXPECT_EQ(GPoker::SpecialCardUI::specialPicture(5), "game/paixing14.png");
    EXPECT_EQ(GPoker::SpecialCardUI::specialPicture(2), "game/paixing11.png");
}

TEST_F(CardUITest, AnArrangementTheLinkDoesNotTakeShowsNoWait) {
    // The rows by hand, then the special hand, each while nothing can be queued.
    dealt(kHand, 0, true);
    ASSERT_TRUE(logic_->SetOne(cards(kFront)));
    ASSERT_TRUE(logic_->SetTwo(cards(kMiddle)));
    ASSERT_TRUE(logic_->SetThree(cards(kBack)));
    config_.refuseSends = true;
    EXPECT_TRUE(tap(submit()));
    EXPECT_FALSE(loading()) << "nothing went out: no wait for an answer";

    auto* overlay = hostkit::create<Node>();
    overlay->setName("ReconnectLoading");
    game_->add(overlay);
    ui_->CallAllUp();
    EXPECT_FALSE(loading());
    EXPECT_EQ(game_->childByName("ReconnectLoading"), nullptr);
    EXPECT_TRUE(config_.sent.empty());

    // The link back, the same press sends and waits.
    config_.refuseSends = false;
    EXPECT_TRUE(tap(submit()));
    EXPECT_EQ(sentArrangement().second, "0");
    EXPECT_TRUE(loading());
}

TEST_F(CardUITest, ADealAgainIntoTheScreenShowsEveryRowEmpty) {
    // The same deal comes again while rows are placed: the controller starts the hand afresh,
    // and so do the rows on screen.
    dealt(kHand, 0, true);
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    raise(kMiddle);
    EXPECT_TRUE(tap(row(1)));
    ASSERT_TRUE(placed(0) && placed(1) && placed(2));
    ui_->clear(); // as the table screen does before a deal into an open screen
    dealt(kHand, 0, false);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(placed(r));
        expectShown(r, false);
    }
    EXPECT_EQ(fan(), "AS KS QS JS 10S 9H 9C 9D 7H 4S 4H 3D 2C");
    // And the rows work as on a first deal.
    raise(kBack);
    EXPECT_TRUE(tap(ok(2)));
    expectShown(2, true);
}

TEST_F(CardUITest, TheSpecialHandDialogKeepsItsTouchesFromTheRowsBelow) {
    dealt(kHand, 1, true);
    raise(kBack);
    EXPECT_TRUE(tap(ui_->getBase()->findByName("specialCard")));
    GPoker::SpecialCardUI* dialog = nullptr;
    for (Node* child : ui_->children())
        if (auto* d = dynamic_cast<GPoker::SpecialCardUI*>(child))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    // Its picture lies over the back row: a tap on it is the dialog's, not the row's.
    Node* picture = dialog->findByName("paixing");
    ASSERT_TRUE(row(2)->boundingBox().contains(
        row(2)->parent()->toNodeSpace(hktest::FrameDriver::centreOf(picture))));
    tap(picture);
    EXPECT_FALSE(placed(2));
    EXPECT_EQ(raised(), kBack);
    EXPECT_NE(dialog->parent(), nullptr);
}

} // namespace
