/*
 * Runs a fan of card sprites: it deals them in on a timer, keeps them sorted and spaced, raises
 * and lowers them by touch or on request, and calls back on those changes. The order of cards_ is
 * the order on screen, so sorting has to come before layout. A card's raised state lives in its
 * node name, while its tag says whether the current gesture has hit it. A touch at first just
 * marks cards, and its release toggles the marked ones. A deal keeps the cards still to come in
 * pending_, and each timer step moves one of them into the fan.
 */
#include "GameTable/GPoker/CardListBoard.h"

#include "GameTable/GPoker/GameAudio.h"
#include "GameTable/GPoker/PokerCard.h"
#include "GameTable/GPoker/isSameCard.h"
#include "Scene/GameScene.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"

#include <algorithm>

namespace GPoker {

namespace {

// The reconnect overlay's name on the running scene: no deal sound while it shows.
const char* const kReconnectOverlay = "ReconnectLoading";
// The room between the fan's ends that the spacing spreads over.
constexpr float kSpreadWidth = 988;

// An unset callable is skipped, so the owner can leave out the callbacks it does not need.
template <class Fn, class... Args>
void runCopy(const Fn& fn, Args&&... args) {
    // A copy, so a callable that replaces itself (or frees the fan) finishes its own call.
    if (fn) {
        Fn call = fn;
        call(std::forward<Args>(args)...);
    }
}

} // namespace

CardListBoard::CardListBoard() = default;

CardListBoard::~CardListBoard() = default;

CardListBoard* CardListBoard::create(bool touchable) {
    // A failed init deletes the fan here, before autorelease has been called on it; a successful
    // one is handed to autorelease, so the caller must not delete it.
    auto* fan = new CardListBoard();
    if (!fan->init(touchable)) {
        delete fan;
        return nullptr;
    }
    fan->autorelease();
    return fan;
}

bool CardListBoard::init(bool touchable) {
    if (!VX::VXLayer::init())
        return false;
    touchable_ = touchable;
    // With the anchor in force, a later change of content size spreads the fan about its anchor
    // point instead of just to the right.
    setIgnoresAnchor(false);
    setAnchor(hostkit::Point(0.5f, 0.5f));
    setContentSize(hostkit::Size());
    if (touchable) {
        hostkit::TouchListener listener;
        listener.swallows = true;
        listener.onBegan = [this](const hostkit::Touch& t) { return onTouchBegan(t); };
        listener.onMoved = [this](const hostkit::Touch& t) { onTouchMoved(t); };
        listener.onEnded = [this](const hostkit::Touch& t) { onTouchEnded(t); };
        listener.onCancelled = [this](const hostkit::Touch& t) { onTouchCancelled(t); };
        hostkit::Director::get().events().addTouchListener(this, std::move(listener));
    }
    return true;
}

bool CardListBoard::isUp(const PokerCard* card) {
    return card->name() != kDown;
}

POKER CardListBoard::pokerOf(const PokerCard* card) {
    return POKER(static_cast<int8_t>(card->getCardType()),
                 static_cast<int8_t>(card->getCardValue()));
}

bool CardListBoard::addCard(const POKER& card, bool raised) {
    PokerCard* sprite = PokerCard::create(card.suit, card.point);
    if (sprite == nullptr)
        return false;
    sprite->setPositionY(raised ? kRaisedY : 0);
    sprite->setName(raised ? kUp : kDown);
    // Tag 0 means not yet hit by the current gesture; touchCheck marks a card only from this
    // state.
    sprite->setTag(0);
    add(sprite);
    cards_.emplace_back(sprite);
    return true;
}

// Takes out the first match alone, so a card that is in the fan twice needs two calls. A card that
// is not there is ignored.
void CardListBoard::removeCard(const POKER& card) {
    const isSameCard same(card);
    auto it = std::find_if(cards_.begin(), cards_.end(),
                           [&](const hostkit::RefPtr<PokerCard>& c) { return same(c.get()); });
    if (it == cards_.end())
        return;
    // This reference keeps the sprite alive between leaving the list and leaving its parent.
    hostkit::RefPtr<PokerCard> found = *it;
    cards_.erase(it);
    found->removeFromParent();
}

void CardListBoard::addCardAllOnce(const std::vector<POKER>& cards, bool raised) {
    // The result of addCard is ignored: a card without a picture is left out and the rest still go
    // in.
    for (const POKER& card : cards)
        addCard(card, raised);
    reorderCard();
    resizeCardList();
}

void CardListBoard::removeCardAllOnce(const std::vector<POKER>& cards) {
    if (cards.empty())
        return;
    for (const POKER& card : cards)
        removeCard(card);
    // Taking cards out does not disturb the order of the others, so no sort is needed before the
    // layout.
    resizeCardList();
    GameAudio::playDispathCard();
}

void CardListBoard::addCardOneByOne(const std::vector<POKER>& cards) {
    // Returning here leaves a deal that is already running untouched, where deal() would drop it.
    if (cards.empty())
        return;
    deal(cards);
}

void CardListBoard::addCardBack(const std::vector<POKER>& cards) {
    deal(cards);
}

// Restarts from scratch: the old timer and queue go first, then listed cards already in the fan
// are removed so that they do not show twice. Cards in the fan that are not listed stay. Thirteen
// cards take thirteen steps to add and a fourteenth to end; an empty list goes straight to the end
// step.
void CardListBoard::deal(const std::vector<POKER>& cards) {
    unschedule(kDealKey);
    pending_.clear();
    removeCardAllOnce(cards);
    pending_ = cards;
    scheduleEvery(
        kDealKey, [this](float dt) { dealStep(dt); }, kDealSeconds);
}

void CardListBoard::dealStep(float) {
    if (pending_.empty()) {
        // The end callback comes last because it may start another deal or free the fan.
        // Unscheduling after it would cancel the new deal's timer.
        downCards();
        unschedule(kDealKey);
        runCopy(endFunction_);
        return;
    }
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (running == nullptr || running->childByName(kReconnectOverlay) == nullptr)
        GameAudio::playDispathCard();
    const POKER next = pending_.front();
    if (!addCard(next, false)) {
        // A card without a picture ends the deal; the table cannot be played, so the player goes
        // back to the hall (which takes this fan away: nothing here is used afterwards).
        unschedule(kDealKey);
        pending_.clear();
        if (auto* game = dynamic_cast<GameScene*>(running)) {
            game->CloseHallLayer();
            game->CloseGameLayer();
            game->OpenHallLayer();
        }
        return;
    }
    reorderCard();
    resizeCardList();
    // The card leaves the queue once it is in place. After the last card isDealing() is already
    // false, although the end step is still one tick away.
    pending_.erase(pending_.begin());
}

void CardListBoard::resizeCardList() {
    if (cards_.empty())
        return;
    // The first card's scaled size stands for all of them.
    const PokerCard* first = cards_.front().get();
    const float w = first->contentSize().width * first->scaleX();
    const float h = first->contentSize().height * first->scaleY();
    const float count = static_cast<float>(cards_.size());
    // Thirteen cards keep the full 65, since 988 / 13 is already 76 before the card width is
    // added. Twenty cards 112 wide get (112 + 988) / 20 = 55.
    const float spacing = std::min(kMaxSpacing, (w + kSpreadWidth) / count);
    // The last card shows its full width and each one before it a strip of the spacing: thirteen
    // cards at 65 measure w + 780.
    setContentSize(hostkit::Size(w + (count - 1) * spacing, h));
    int place = 0;
    for (const hostkit::RefPtr<PokerCard>& card : cards_) {
        // A raise or drop still running aims at the card's old x and would pull it away from its
        // new place.
        card->stopAllActions();
        card->setAnchor(hostkit::Point(0, 0));
        // A raised card whose rise was cut short by the new layout stands at full height.
        card->setPosition(spacing * static_cast<float>(place), isUp(card.get()) ? kRaisedY : 0);
        // Later cards lie over earlier ones. touchCheck relies on this when it searches from the
        // back of the list.
        card->setLocalZ(place + 1);
        ++place;
    }
}

void CardListBoard::reorderCard() {
    // Stable, so cards that compare equal do not swap places each time a dealt card triggers a new
    // sort.
    std::stable_sort(cards_.begin(), cards_.end(),
                     [](const hostkit::RefPtr<PokerCard>& a, const hostkit::RefPtr<PokerCard>& b) {
                         return PokerCardCompare(a.get(), b.get());
                     });
}

void CardListBoard::upCard(PokerCard* card) {
    if (card->name() != kDown)
        return;
    // The name changes at once and the sprite follows over 0.2 s, so code that asks for raised
    // cards sees the new state before the move ends. The callback comes last for the same reason
    // and may itself change the fan.
    card->setName(kUp);
    card->stopAllActions();
    card->run(hostkit::moveTo(kMoveSeconds, hostkit::Point(card->position().x, kRaisedY)));
    runCopy(upFunction_, this, pokerOf(card));
}

void CardListBoard::downCard(PokerCard* card, double delay) {
    if (card->name() != kUp)
        return;
    // The state changes now even if the move waits for the delay. A rise still under way is
    // stopped, or the two moves would pull against each other.
    card->setName(kDown);
    card->stopAllActions();
    card->run(
        hostkit::sequence({hostkit::delayFor(delay),
                           hostkit::moveTo(kMoveSeconds, hostkit::Point(card->position().x, 0))}));
    runCopy(downFunction_, this, pokerOf(card));
}

void CardListBoard::upCards(const std::vector<POKER>& cards) {
    // The loop runs on a copy because the callbacks in upCard and downCard may add or remove
    // cards, which would break iteration over cards_. The copy's references also keep removed
    // sprites alive until the loop ends. Cards already in the wanted state are passed over without
    // a callback, and an empty list lowers the whole fan.
    const std::vector<hostkit::RefPtr<PokerCard>> fan = cards_;
    for (const hostkit::RefPtr<PokerCard>& card : fan) {
        const bool listed = std::any_of(cards.begin(), cards.end(),
                                        [&](const POKER& p) { return isSameCard(p)(card.get()); });
        if (listed)
            upCard(card.get());
        else
            downCard(card.get(), 0);
        card->setTag(0);
    }
}

void CardListBoard::downCards() {
    const std::vector<hostkit::RefPtr<PokerCard>> fan = cards_;
    for (const hostkit::RefPtr<PokerCard>& card : fan) {
        downCard(card.get(), 0.01);
        card->setTag(0);
    }
    // Called even when no card was raised, so a touch outside the fan is enough to trigger it.
    runCopy(clearIndexFunction_);
}

void CardListBoard::getUpCards(std::vector<POKER>* out) {
    if (out == nullptr)
        return;
    out->clear();
    for (const hostkit::RefPtr<PokerCard>& card : cards_) {
        if (card->name() == kUp)
            out->push_back(pokerOf(card.get()));
    }
    // The ace-low straight reads 5, 4, 3, 2, A, as the rules rank it.
    static const int kWheel[] = {14, 5, 4, 3, 2};
    // The ace counts 14 and sorts first, so this straight arrives as 14, 5, 4, 3, 2, and rotating
    // by one puts the ace last. Suits are not compared.
    if (out->size() == 5 && std::equal(out->begin(), out->end(), std::begin(kWheel),
                                       [](const POKER& c, int point) { return c.point == point; }))
        std::rotate(out->begin(), out->begin() + 1, out->end());
}

void CardListBoard::getLeftCardToPoker(std::vector<POKER>& out) {
    out.clear();
    for (const hostkit::RefPtr<PokerCard>& card : cards_)
        out.push_back(pokerOf(card.get()));
}

// Appends without clearing the list, unlike getUpCards. The marks are gone again by the time
// touchFunction_ runs, so the result is of use during a gesture.
void CardListBoard::getTouchedCards(std::vector<POKER>* out) {
    if (out == nullptr)
        return;
    for (const hostkit::RefPtr<PokerCard>& card : cards_) {
        if (card->tag() == 1)
            out->push_back(pokerOf(card.get()));
    }
}

void CardListBoard::setBackCard() {
    for (const hostkit::RefPtr<PokerCard>& card : cards_)
        card->setCardValue(0, 0);
}

void CardListBoard::clear() {
    unschedule(kDealKey);
    pending_.clear();
    // The list is emptied before the sprites leave their parent. The clear() after the move is
    // needed because a moved-from vector has no guaranteed contents.
    const std::vector<hostkit::RefPtr<PokerCard>> fan = std::move(cards_);
    cards_.clear();
    for (const hostkit::RefPtr<PokerCard>& card : fan)
        card->removeFromParent();
}

bool CardListBoard::touchCheck(const hostkit::Point& point) {
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
        PokerCard* card = it->get();
        if (!card->boundingBox().contains(point))
            continue;
        // Marked once per gesture: sliding back over a card neither unmarks it nor adds a second
        // highlight, so it toggles once on release.
        if (card->tag() == 0) {
            card->setTag(1);
            card->addTouchedLayer();
        }
        return true;
    }
    return false;
}

bool CardListBoard::onTouchBegan(const hostkit::Touch& touch) {
    if (!touchable_)
        return false;
    for (const hostkit::RefPtr<PokerCard>& card : cards_)
        card->setTag(0);
    // Cards are tested by their own boxes first, since a raised card stands 30 above the fan's
    // content box.
    const hostkit::Point point = toNodeSpace(touch.location);
    if (touchCheck(point))
        return true;
    const hostkit::Size size = contentSize();
    // A touch inside the fan that hits no card, such as the gap under a raised one, is still
    // claimed, so the finger can slide onto a card from there.
    if (hostkit::Rect(0, 0, size.width, size.height).contains(point))
        return true;
    // A touch outside lowers the whole fan and is not claimed.
    downCards();
    return false;
}

void CardListBoard::onTouchMoved(const hostkit::Touch& touch) {
    touchCheck(toNodeSpace(touch.location));
}

void CardListBoard::onTouchEnded(const hostkit::Touch& touch) {
    touchCheck(toNodeSpace(touch.location));
    // A copy again, because the toggles below call out and may change cards_.
    const std::vector<hostkit::RefPtr<PokerCard>> fan = cards_;
    for (const hostkit::RefPtr<PokerCard>& card : fan)
        card->removeTouchedLayer();
    // Toggling starts after the highlights are gone from the whole fan, so a callback does not
    // meet a card still highlighted.
    for (const hostkit::RefPtr<PokerCard>& card : fan) {
        if (card->tag() != 1)
            continue;
        if (card->name() == kUp)
            downCard(card.get(), 0);
        else
            upCard(card.get());
        card->setTag(0);
    }
    // Runs after the last toggle, so the receiver reads the final set of raised cards.
    runCopy(touchFunction_, this);
}

void CardListBoard::onTouchCancelled(const hostkit::Touch&) {
    // A gesture the system took away toggles nothing and leaves no card marked.
    for (const hostkit::RefPtr<PokerCard>& card : cards_) {
        card->removeTouchedLayer();
        card->setTag(0);
    }
}

} // namespace GPoker
