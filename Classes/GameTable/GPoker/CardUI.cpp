/*
 * Runs the screen where a dealt hand is split into rows of 3, 5 and 5 cards and submitted. The
 * unplaced cards sit in the fan cardList_, while the placed rows are held by the controller logic_
 * and read back from it whenever they are needed. Placing stores the row in the controller first,
 * then draws it and takes its cards out of the fan; taking back runs the other way. Touch handlers
 * test the row order with beats() before placing, and callLeftUp() then places a last row by
 * itself. A special hand skips the rows and goes out in dealt order.
 */
#include "GameTable/GPoker/CardUI.h"

#include "CConfig/Singleton.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/GameAudio.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/PokerCard.h"
#include "GameTable/GPoker/SpecialCardUI.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"

#include <cstdio>

namespace GPoker {

namespace {

constexpr size_t kHandSize = 13;
// The reconnect overlay over the running scene; a special hand submitted takes it away.
const char* const kReconnectOverlay = "ReconnectLoading";
// Indexed by Row, like the two tables below. The names find the row widgets in the layout and also
// tell BandEvent which row was tapped, so they must match the layout.
const char* const kRowNames[] = {"toudao", "zhongdao", "weidao"};
const size_t kRowSizes[] = {3, 5, 5};
// The thirteen slots share one array: the front uses 0 to 2, the middle 3 to 7 and the back 8 to
// 12.
const size_t kFirstSlot[] = {0, 3, 8};

hostkit::Scene* runningScene() {
    return hostkit::Director::get().runningScene();
}

void removeReconnectOverlay() {
    if (hostkit::Scene* scene = runningScene())
        scene->removeByName(kReconnectOverlay);
}

// The deal's end: the overlay fades out over the dealt hand.
void fadeReconnectOverlay() {
    ReconnectLoading::remove(runningScene());
}

} // namespace

CardUI::CardUI(GameTableLogic* logic) : logic_(logic) {}

CardUI::~CardUI() = default;

CardUI* CardUI::create(GameTableLogic* logic) {
    auto* screen = new CardUI(logic);
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

bool CardUI::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    setBackGroundImage("small_black.png", 150);
    // A layout that does not load does not fail init: the screen then comes up without its
    // widgets.
    LoadLayerout();
    return true;
}

void CardUI::LoadLayerout() {
    hostkit::Node* root = hostkit::LayoutLoader::load("Game02.csb");
    if (root == nullptr)
        return;
    add(root);
    base_ = root->findByName("base");
    if (base_ == nullptr)
        return;
    // Turns a member handler into the callable a widget expects, bound to this screen.
    auto touch = [this](void (CardUI::*handler)(hostkit::Ref*, hostkit::TouchPhase)) {
        return [this, handler](hostkit::Ref* sender, hostkit::TouchPhase phase) {
            (this->*handler)(sender, phase);
        };
    };
    if (hostkit::Node* hints = base_->childByName("anniu")) {
        for (int i = 0; i < kHints; ++i) {
            // The names run from peipai01 upwards, and CardType reads the number back out of them
            // to choose the hint.
            auto* button = dynamic_cast<hostkit::Button*>(
                hints->childByName("peipai0" + std::to_string(i + 1)));
            hintButtons_[i] = button;
            if (button == nullptr)
                continue;
            // Stays disabled until RefreshCardTyepBtn asks the controller which hints exist.
            button->setEnabled(false);
            button->setTouchHandler(touch(&CardUI::CardType));
        }
    }
    for (int row = 0; row < kRows; ++row) {
        auto* widget = dynamic_cast<hostkit::Image*>(base_->findByName(kRowNames[row]));
        rowWidgets_[row] = widget;
        if (widget == nullptr)
            continue;
        widget->setTouchEnabled(true);
        widget->setTouchHandler(touch(&CardUI::BandEvent));
        rowTypes_[row] = dynamic_cast<hostkit::Sprite*>(widget->findByName("paixing"));
        okButtons_[row] = dynamic_cast<hostkit::Button*>(widget->findByName("queding"));
        if (hostkit::Button* ok = okButtons_[row]) {
            ok->setVisible(true);
            // The tag carries the row, so one handler serves the three buttons: Ok switches on
            // kOkTag plus the row, and Cancel subtracts kCancelTag.
            ok->setTag(kOkTag + row);
            ok->setTouchHandler(touch(&CardUI::Ok));
        }
        cancelButtons_[row] = dynamic_cast<hostkit::Button*>(widget->findByName("quxiao"));
        if (hostkit::Button* cancel = cancelButtons_[row]) {
            cancel->setVisible(false);
            cancel->setTag(kCancelTag + row);
            cancel->setTouchHandler(touch(&CardUI::Cancel));
        }
        for (size_t i = 0; i < kRowSizes[row]; ++i) {
            auto* slot =
                dynamic_cast<hostkit::Image*>(widget->findByName("pai" + std::to_string(i + 1)));
            slots_[kFirstSlot[row] + i] = slot;
            if (slot != nullptr)
                slot->setVisible(false);
        }
    }
    if (hostkit::Widget* back = rowWidgets_[kBack]) {
        // The submit button has the same name as the ok buttons inside the rows, so it is fetched
        // as a child of the rows' holder and not by a search that could meet one of those first.
        hostkit::Node* holder = back->parent();
        auto* submit =
            holder ? dynamic_cast<hostkit::Button*>(holder->childByName("queding")) : nullptr;
        if (submit != nullptr) {
            submit->setPressedZoom(true);
            submit->setTouchHandler(touch(&CardUI::OpenCards));
        }
    }
    specialButton_ = dynamic_cast<hostkit::Button*>(base_->findByName("specialCard"));
    // Hidden until SpecailCardEnd finds a special hand to offer.
    if (specialButton_ != nullptr)
        specialButton_->setVisible(false);
    for (hostkit::Sprite* type : rowTypes_) {
        if (type != nullptr)
            type->setVisible(false);
    }
}

void CardUI::clear() {
    // The next deal starts the controller's hand afresh, every row empty: so do the rows here.
    for (Row row : {kFront, kMiddle, kBack}) {
        // The rows are hidden without returning their cards to the fan, which is about to be
        // emptied too.
        hideRow(row);
        setRowButtons(row, false);
    }
    if (cardList_ != nullptr)
        cardList_->clear();
}

void CardUI::addHandCardList(MY_DEAL* deal, bool allAtOnce) {
    if (deal == nullptr)
        return;
    // The special type and the dealt order are kept for later: CallAllUp cuts its three rows from
    // hand_, not from the sorted fan.
    specialType_ = deal->specialType;
    hand_ = deal->cards;
    // The fan is built once and reused for later hands; clearing it also stops a deal still
    // running.
    if (cardList_ != nullptr) {
        cardList_->clear();
    } else {
        hostkit::Node* hand = base_ ? base_->findByName("shoupai") : nullptr;
        auto* spot = hand ? dynamic_cast<hostkit::Image*>(hand->findByName("pai")) : nullptr;
        if (spot == nullptr || spot->parent() == nullptr)
            return;
        spot->loadPicture("small_black.png");
        CardListBoard* fan = CardListBoard::create(true);
        if (fan == nullptr)
            return;
        // The image in the layout is a placeholder: the fan takes over its position, anchor and
        // depth under the same parent.
        fan->setPosition(spot->position());
        fan->setAnchor(spot->anchor());
        spot->parent()->add(fan, spot->localZ());
        cardList_ = fan;
    }
    if (allAtOnce) {
        // No deal runs here, so its end step is called directly.
        cardList_->addCardAllOnce(hand_, false);
        SpecailCardEnd();
    } else {
        // This call only schedules the deal's steps, so the callbacks set right after it are in
        // place before the deal ends.
        cardList_->addCardOneByOne(hand_);
        cardList_->setEndFunction([this] { SpecailCardEnd(); });
        cardList_->setClearCardIndexFunction([this] { ClearAllCardIndexs(); });
    }
}

// Asks the controller anew on each call, so no second copy of the rows can go stale. Without a
// controller the list is empty.
std::vector<POKER> CardUI::rowCards(Row row) const {
    std::vector<POKER> out;
    if (logic_ == nullptr)
        return out;
    if (row == kFront)
        logic_->GetOne(out);
    else if (row == kMiddle)
        logic_->GetTwo(out);
    else
        logic_->GetThree(out);
    return out;
}

// A result of exactly 1 counts as a win; any other result, or no controller, is false. Callers put
// the row that has to be stronger first. The lists are taken by value, so CompareCard works on
// copies.
bool CardUI::beats(std::vector<POKER> a, std::vector<POKER> b) const {
    return logic_ != nullptr && logic_->CompareCard(a, b) == 1;
}

std::vector<POKER> CardUI::raised() const {
    std::vector<POKER> out;
    if (cardList_ != nullptr)
        cardList_->getUpCards(&out);
    return out;
}

bool CardUI::dealing() const {
    return cardList_ != nullptr && cardList_->isDealing();
}

void CardUI::tip(const char* key) {
    // Without a text table the tip still pops up, with an empty text.
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    TipHelper::PopTipLayout(db ? db->getText2(key, "Text_China") : std::string(),
                            rowWidgets_[kBack]);
}

void CardUI::showLoading() {
    if (hostkit::Scene* scene = runningScene())
        LoadingLayer::createLoading(scene, "loading", "loading.png");
}

void CardUI::setRowButtons(Row row, bool placed) {
    if (okButtons_[row] != nullptr)
        okButtons_[row]->setVisible(!placed);
    if (cancelButtons_[row] != nullptr)
        cancelButtons_[row]->setVisible(placed);
}

// The controller must accept the cards before anything is drawn, because showRow reads the row
// back from it. On a refusal the fan, the slots and the buttons stay as they were.
bool CardUI::place(Row row, const std::vector<POKER>& cards) {
    if (logic_ == nullptr)
        return false;
    const bool stored = row == kFront    ? logic_->SetOne(cards)
                        : row == kMiddle ? logic_->SetTwo(cards)
                                         : logic_->SetThree(cards);
    if (!stored)
        return false;
    showRow(row);
    setRowButtons(row, true);
    return true;
}

void CardUI::showRow(Row row) {
    std::vector<POKER> cards = rowCards(row);
    for (size_t i = 0; i < kRowSizes[row]; ++i) {
        hostkit::Image* slot = slots_[kFirstSlot[row] + i];
        if (slot == nullptr)
            continue;
        // A row with fewer cards than slots hides the rest, so no card from an earlier arrangement
        // stays visible.
        if (i >= cards.size()) {
            slot->setVisible(false);
            continue;
        }
        slot->setVisible(true);
        slot->loadPicture(PokerCard::getCardTextureFileName(cards[i].suit, cards[i].point),
                          hostkit::PictureSource::Frame);
        PokerCard::showHorseCard(cards[i].suit, cards[i].point, slot);
    }
    // The drawn cards leave the fan here, with its card sound; for an empty row this does nothing.
    if (cardList_ != nullptr)
        cardList_->removeCardAllOnce(cards);
    if (hostkit::Sprite* type = rowTypes_[row]) {
        // Type 5 gives game/paixing05.png. The longest int would need 27 characters and the
        // terminator, so 32 is enough.
        char picture[32];
        std::snprintf(picture, sizeof picture, "game/paixing%02d.png",
                      logic_ ? logic_->GetCardType(cards) : 0);
        type->setVisible(true);
        type->setPicture(picture);
    }
    // Comes after the row has changed, since fewer unplaced cards can leave fewer hints.
    RefreshCardTyepBtn();
}

// Redraws a row the controller already holds, as do the two methods below. Unlike place(), they
// store nothing and leave the ok and cancel buttons alone.
void CardUI::addFirstCardList() {
    showRow(kFront);
}

void CardUI::addSecondCardList() {
    showRow(kMiddle);
}

void CardUI::addThirdCardList() {
    showRow(kBack);
}

void CardUI::hideRow(Row row) {
    for (size_t i = 0; i < kRowSizes[row]; ++i) {
        hostkit::Image* slot = slots_[kFirstSlot[row] + i];
        if (slot == nullptr)
            continue;
        slot->setVisible(false);
        // Removed by name so that it does not stay on the slot and show over the next card placed
        // there.
        slot->removeByName(PokerCard::kMorseName);
    }
    if (rowTypes_[row] != nullptr)
        rowTypes_[row]->setVisible(false);
}

// The cards return to the fan lowered and are sorted in among the others. The controller is not
// told: that is up to the caller, as takeBack does through its Cancel calls.
void CardUI::emptyRow(Row row, const std::vector<POKER>& cards) {
    hideRow(row);
    if (cardList_ != nullptr)
        cardList_->addCardAllOnce(cards, false);
    RefreshCardTyepBtn();
}

void CardUI::removeFirstCardList(const std::vector<POKER>& cards) {
    emptyRow(kFront, cards);
}

void CardUI::removeSecondCardList(const std::vector<POKER>& cards) {
    emptyRow(kMiddle, cards);
}

void CardUI::removeThirdCardList(const std::vector<POKER>& cards) {
    emptyRow(kBack, cards);
}

// The controller gives up the row and fills the list with its cards. An empty list means there was
// nothing to take back, so the display and buttons stay. Callers check logic_ first, since it is
// used here without a test.
void CardUI::takeBack(Row row) {
    std::vector<POKER> cards;
    if (row == kFront)
        logic_->CancelOne(cards);
    else if (row == kMiddle)
        logic_->CancelTwo(cards);
    else
        logic_->CancelThree(cards);
    if (cards.empty())
        return;
    emptyRow(row, cards);
    setRowButtons(row, false);
}

void CardUI::RefreshCardTyepBtn() {
    if (logic_ == nullptr)
        return;
    // Button numbers start at 1 and the query's at 2: button 1 asks for 2, button 8 for 9.
    for (int k = 1; k <= kHints; ++k) {
        if (hostkit::Button* button = hintButtons_[k - 1])
            button->setEnabled(logic_->canBtnTipsShow(k + 1));
    }
}

void CardUI::CardType(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* button = dynamic_cast<hostkit::Node*>(sender);
    int number = 0;
    // The number comes from the name, so peipai03 gives 3 and asks for a set. %02d reads decimal,
    // so the leading zero does not make 08 octal.
    if (button == nullptr || logic_ == nullptr || cardList_ == nullptr ||
        std::sscanf(button->name().c_str(), "peipai%02d", &number) != 1)
        return;
    std::vector<POKER> candidate;
    switch (number) {
    case 1:
        logic_->callOnPairs(candidate);
        break;
    case 2:
        logic_->callOnTPairs(candidate);
        break;
    case 3:
        logic_->callOnTriples(candidate);
        break;
    case 4:
        logic_->callOnStraight(candidate);
        break;
    case 5:
        logic_->callOnFlush(candidate);
        break;
    case 6:
        logic_->callOnFullHouse(candidate);
        break;
    case 7:
        logic_->callOnFour(candidate);
        break;
    case 8:
        logic_->callOnGrandStraight(candidate);
        break;
    default:
        return;
    }
    // Replaces the player's own choice: cards outside the hint are lowered, and an empty hint
    // lowers the whole fan.
    cardList_->upCards(candidate);
}

void CardUI::Ok(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* button = dynamic_cast<hostkit::Node*>(sender);
    // Nothing is placed while cards are still being dealt, because the fan is not complete yet.
    if (cardList_ == nullptr || logic_ == nullptr || button == nullptr || dealing())
        return;
    const std::vector<POKER> up = raised();
    switch (button->tag()) {
    case kOkTag: // front
        // A wrong number of raised cards places nothing and shows no tip; the other two rows do
        // the same.
        if (up.size() == kRowSizes[kFront] && !isPlaced(kFront)) {
            // The middle has to beat the front. While the middle is empty there is nothing to test
            // against, and the order is tested when the middle is placed.
            if (!isPlaced(kMiddle) || beats(rowCards(kMiddle), up)) {
                place(kFront, up);
            } else {
                GameAudio::playConfigureCardWrong();
                tip("GAME_1");
            }
        }
        break;
    case kOkTag + 1: // middle
        if (up.size() == kRowSizes[kMiddle] && !isPlaced(kMiddle)) {
            // The middle stands between its neighbours: it must beat a placed front and lose to a
            // placed back, each tested only if that row is there.
            if (isPlaced(kFront) && !beats(up, rowCards(kFront))) {
                tip("GAME_3");
                return;
            }
            if (isPlaced(kBack) && !beats(rowCards(kBack), up)) {
                tip("GAME_4");
                return;
            }
            place(kMiddle, up);
        }
        break;
    case kOkTag + 2: // back
        if (up.size() == kRowSizes[kBack] && !isPlaced(kBack)) {
            if (!isPlaced(kMiddle) || beats(up, rowCards(kMiddle)))
                place(kBack, up);
            else
                tip("GAME_2");
        }
        break;
    default:
        return;
    }
    // Also reached when nothing was placed, since the fan may already be down to one row's worth
    // of cards.
    callLeftUp();
}

// A tap on a row does the work of both buttons: an empty row takes the raised cards, a filled one
// gives its cards back. The row is told by the widget's name, not by a tag as in Ok and Cancel.
void CardUI::BandEvent(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    auto* widget = dynamic_cast<hostkit::Node*>(sender);
    if (cardList_ == nullptr || logic_ == nullptr || widget == nullptr || dealing())
        return;
    const std::vector<POKER> up = raised();
    const std::string& name = widget->name();
    if (name == kRowNames[kFront]) {
        if (!isPlaced(kFront)) {
            // The order test comes first: one or two raised cards can draw the tip too.
            if (isPlaced(kMiddle) && !beats(rowCards(kMiddle), up)) {
                tip("GAME_1");
                return;
            }
            if (up.size() == kRowSizes[kFront])
                place(kFront, up);
        } else {
            takeBack(kFront);
        }
    } else if (name == kRowNames[kMiddle]) {
        if (!isPlaced(kMiddle)) {
            if (up.size() == kRowSizes[kMiddle]) {
                if (isPlaced(kFront) && !beats(up, rowCards(kFront))) {
                    tip("GAME_3");
                    return;
                }
                if (isPlaced(kBack) && !beats(rowCards(kBack), up)) {
                    tip("GAME_4");
                    return;
                }
                place(kMiddle, up);
            }
        } else {
            takeBack(kMiddle);
        }
    } else if (name == kRowNames[kBack]) {
        if (!isPlaced(kBack)) {
            if (up.size() == kRowSizes[kBack]) {
                // The back is tested against the front as well, which matters while the middle is
                // still empty.
                if (isPlaced(kFront) && !beats(up, rowCards(kFront))) {
                    tip("GAME_3");
                    return;
                }
                if (isPlaced(kMiddle) && !beats(up, rowCards(kMiddle))) {
                    tip("GAME_4");
                    return;
                }
                place(kBack, up);
            }
        } else {
            takeBack(kBack);
        }
    } else {
        return;
    }
    callLeftUp();
}

void CardUI::Cancel(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* button = dynamic_cast<hostkit::Node*>(sender);
    if (logic_ == nullptr || button == nullptr)
        return;
    const int row = button->tag() - kCancelTag;
    // The range test keeps a foreign tag from becoming a row. Cancel does not go on to callLeftUp,
    // so the cards taken back stay in the fan for a new choice instead of being placed again at
    // once.
    if (row >= kFront && row <= kBack)
        takeBack(static_cast<Row>(row));
}

// Places the last row when the fan holds exactly its cards. Of 13 cards, 5 left means the front
// and one row of five are placed, and 3 left means the middle and back are. A row that would break
// the order stays in the fan and draws a tip. place() does not call back into this method, so one
// call places one row at most.
void CardUI::callLeftUp() {
    if (cardList_ == nullptr || logic_ == nullptr || dealing())
        return;
    std::vector<POKER> left;
    cardList_->getLeftCardToPoker(left);
    if (left.size() == 5 && isPlaced(kMiddle)) {
        if (!isPlaced(kBack)) {
            if (beats(left, rowCards(kMiddle)))
                place(kBack, left);
            else
                tip("GAME_2");
        }
    } else if (left.size() == 5) {
        // Here the middle is the missing row, so the cards must beat the front and lose to the
        // back.
        if (isPlaced(kFront) && !beats(left, rowCards(kFront)))
            tip("GAME_3");
        else if (!isPlaced(kBack) || beats(rowCards(kBack), left))
            place(kMiddle, left);
        else
            tip("GAME_4");
    } else if (left.size() == 3) {
        // Three left means the middle is placed, so it can be compared without a test for it.
        if (beats(rowCards(kMiddle), left))
            place(kFront, left);
        else
            tip("GAME_1");
    }
}

void CardUI::OpenCards(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || logic_ == nullptr)
        return;
    const std::vector<POKER> front = rowCards(kFront);
    const std::vector<POKER> middle = rowCards(kMiddle);
    const std::vector<POKER> back = rowCards(kBack);
    // An unfinished arrangement is ignored without a tip.
    if (front.size() != kRowSizes[kFront] || middle.size() != kRowSizes[kMiddle] ||
        back.size() != kRowSizes[kBack])
        return;
    // The full order is tested again before sending: middle over front, then back over middle.
    if (!beats(middle, front)) {
        tip("GAME_3");
        return;
    }
    if (!beats(back, middle)) {
        tip("GAME_2");
        return;
    }
    // The wait shows only for an arrangement that went out.
    if (logic_->SendOpenCards(front, middle, back, 0))
        showLoading();
}

// Runs once the hand is complete, from the deal's last step or directly when the cards came all at
// once. It shows the special-hand button if there is something to offer and wakes the hint
// buttons.
void CardUI::SpecailCardEnd() {
    fadeReconnectOverlay();
    // The offer needs the whole hand: it is submitted as 3, 5 and 5 cards in dealt order.
    if (!specialCardUI_ && specialType_ > 0 && hand_.size() == kHandSize &&
        specialButton_ != nullptr) {
        specialButton_->setVisible(true);
        const std::string picture = SpecialCardUI::specialPicture(specialType_);
        auto* image = dynamic_cast<hostkit::Image*>(specialButton_->findByName("specialCardImage"));
        // A type without a picture leaves the image from the layout in place.
        if (image != nullptr && !picture.empty())
            image->loadPicture(picture);
        specialButton_->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
            openSpecialCardUI(sender, phase);
        });
    }
    RefreshCardTyepBtn();
}

void CardUI::openSpecialCardUI(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    // One dialog at a time.
    if (specialCardUI_ && specialCardUI_->parent() != nullptr)
        return;
    // A dialog still referred to but no longer on a parent does not stop a new one from opening.
    SpecialCardUI* dialog = SpecialCardUI::CreateSpecialUI(specialType_);
    if (dialog == nullptr)
        return;
    specialCardUI_ = dialog;
    add(dialog);
    // The dialog is given CallAllUp as its action, so the special hand goes out from there and not
    // from the button press.
    dialog->SetAction([this] { CallAllUp(); });
}

void CardUI::CallAllUp() {
    if (logic_ == nullptr || hand_.size() != kHandSize)
        return;
    // Cut from the dealt order: cards 0 to 2, 3 to 7 and 8 to 12. Rows the player has already
    // placed play no part, and the order between rows is not tested, unlike in OpenCards.
    const std::vector<POKER> front(hand_.begin(), hand_.begin() + 3);
    const std::vector<POKER> middle(hand_.begin() + 3, hand_.begin() + 8);
    const std::vector<POKER> back(hand_.begin() + 8, hand_.end());
    // The special type goes along with the cards, where OpenCards sends 0.
    const bool sent = logic_->SendOpenCards(front, middle, back, specialType_);
    // The overlay goes whether or not the hand was sent; the loading display below appears only if
    // it was.
    removeReconnectOverlay();
    if (sent)
        showLoading();
}

void CardUI::ClearAllCardIndexs() {
    if (logic_ != nullptr)
        logic_->clearAllIndexs();
}

} // namespace GPoker
