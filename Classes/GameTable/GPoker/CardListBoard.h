#pragma once
// The fan of the player's unplaced cards on the arrangement screen: card sprites side by side in
// card order (the highest leftmost), raised (named "up", 30 above the base line) or lowered
// ("down"). A tap or a finger sliding across cards toggles them; the screen raises exactly a
// hint's cards; a deal adds one card every 0.1 s. Main thread only.

#include "GUI/Base/VXLayer.h"
#include "GameTable/GPoker/POKER.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace GPoker {

class PokerCard;

class CardListBoard : public VX::VXLayer {
public:
    using TouchFunction = std::function<void(hostkit::Node* fan)>;
    using CardFunction = std::function<void(hostkit::Node* fan, POKER card)>;
    using Function = std::function<void()>;

    static constexpr float kRaisedY = 30;
    static constexpr float kMaxSpacing = 65;
    static constexpr double kMoveSeconds = 0.2;
    static constexpr double kDealSeconds = 0.1;
    static constexpr const char* kUp = "up";
    static constexpr const char* kDown = "down";
    static constexpr const char* kDealKey = "CardListBoard.deal";

    CardListBoard();
    ~CardListBoard() override;

    static CardListBoard* create(bool touchable);
    // Anchor (0.5, 0.5), placed by it, no content size; a touchable fan takes touches.
    virtual bool init(bool touchable);

    virtual bool onTouchBegan(const hostkit::Touch& touch);
    virtual void onTouchMoved(const hostkit::Touch& touch);
    virtual void onTouchEnded(const hostkit::Touch& touch);
    virtual void onTouchCancelled(const hostkit::Touch& touch);

    // One card in or out, without re-sorting or laying out. addCard is false when the card has
    // no picture.
    bool addCard(const POKER& card, bool raised);
    void removeCard(const POKER& card);
    // Then re-sorted and laid out.
    void addCardAllOnce(const std::vector<POKER>& cards, bool raised);
    // Then laid out, with the card sound; nothing at all for an empty list.
    void removeCardAllOnce(const std::vector<POKER>& cards);
    // Deals the cards lowered, one every 0.1 s; nothing for an empty list.
    void addCardOneByOne(const std::vector<POKER>& cards);
    // The same deal, an empty list included (it only lowers and ends). Nothing calls it.
    void addCardBack(const std::vector<POKER>& cards);

    // Raises exactly the listed cards and lowers the others.
    void upCards(const std::vector<POKER>& cards);
    void downCards();
    // The raised cards in fan order, an ace-low straight as 5, 4, 3, 2, A; nothing for null.
    void getUpCards(std::vector<POKER>* out);
    // Every card of the fan in fan order, replacing the list's contents.
    void getLeftCardToPoker(std::vector<POKER>& out);
    // The cards the current gesture flagged; nothing for null. Nothing calls it.
    void getTouchedCards(std::vector<POKER>* out);
    // Every card shows its back. Nothing calls it.
    void setBackCard();
    // Stops a deal and removes every card; the callables stay.
    void clear();

    void setCallFunction(TouchFunction fn) { touchFunction_ = std::move(fn); }
    void setCallFunction_Up(CardFunction fn) { upFunction_ = std::move(fn); }
    void setCallFunction_Down(CardFunction fn) { downFunction_ = std::move(fn); }
    void setEndFunction(Function fn) { endFunction_ = std::move(fn); }
    void setClearCardIndexFunction(Function fn) { clearIndexFunction_ = std::move(fn); }

    // Cards still to come from a running deal.
    bool isDealing() const { return !pending_.empty(); }
    const std::vector<hostkit::RefPtr<PokerCard>>& cards() const { return cards_; }

private:
    void deal(const std::vector<POKER>& cards);
    void dealStep(float dt);
    void resizeCardList();
    void reorderCard();
    void upCard(PokerCard* card);
    void downCard(PokerCard* card, double delay);
    // Flags the uppermost card under the point (fan space); whether a card was hit.
    bool touchCheck(const hostkit::Point& point);
    static bool isUp(const PokerCard* card);
    static POKER pokerOf(const PokerCard* card);

    bool touchable_ = false;
    std::vector<POKER> pending_;
    std::vector<hostkit::RefPtr<PokerCard>> cards_;
    TouchFunction touchFunction_;
    CardFunction upFunction_;
    CardFunction downFunction_;
    Function endFunction_;
    Function clearIndexFunction_;
};

} // namespace GPoker
