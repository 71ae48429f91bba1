#pragma once
// One player's panel of the showdown ("wanjia<n>" of "Game03.csb"): the three rows of cards
// with their category pictures and row points, the special-hand picture, and the undealt cards
// shown on an empty seat's place. Main thread only.

#include "GameTable/GPoker/POKER.h"
#include "hostkit/scene/Geometry.h"

#include <array>
#include <vector>

namespace hostkit {
class BitmapText;
class Image;
class Node;
class Sprite;
class Widget;
} // namespace hostkit

namespace GPoker {

class ComparePlayerUI {
public:
    static constexpr int kRows = 3;
    static constexpr int kSlots = 13;

    // index: the panel, 0 to 3 (the view seat).
    explicit ComparePlayerUI(int index);
    virtual ~ComparePlayerUI();
    ComparePlayerUI(const ComparePlayerUI&) = delete;
    ComparePlayerUI& operator=(const ComparePlayerUI&) = delete;

    // Takes the rows "toudao", "zhongdao" and "weidao" of the panel, all hidden.
    virtual void loadComponet(hostkit::Widget* panel);
    // The special-hand picture for a type 1 to 5.
    virtual void setSpecialCardType(int type);
    // The row's category picture, only for hands without a special type.
    virtual void SetCardType(int row, int category, int specialType);
    virtual void HideCardType(int row);
    // Shows the row's cards (front 0, middle 1, back 2). False when the cards are corrupt (the
    // ace of spades twice): the player has then been sent back to the login scene.
    virtual bool SetCards(int row, std::vector<POKER> cards);
    // The row's points on its text; after the back row the seat's total goes to the table.
    virtual void AddScore(int row, int points, hostkit::Point position, int total, int seat);
    virtual int* getScore() { return scores_; }
    // Takes the three row points (new[]), freeing the ones held.
    virtual void setScore(int* scores);

    // Thirteen undealt cards in the widget's "pai1" to "pai13"; false as for SetCards.
    bool showSuplusCards(const std::vector<POKER>& cards, hostkit::Node* widget);

    bool isEmpty() const { return empty_; }
    bool showsSpecial() const;
    int index() const { return index_; }

private:
    // Shows the card in the slot picture, with the horse sign; false for a second S14.
    bool showCard(hostkit::Image* slot, const POKER& card, bool& spadeAce);

    int* scores_;
    hostkit::Widget* panel_ = nullptr;
    hostkit::Sprite* special_ = nullptr;
    std::array<hostkit::Sprite*, kRows> types_{};
    std::array<hostkit::Image*, kSlots> slots_{};
    std::array<hostkit::BitmapText*, kRows> texts_{};
    int index_;
    bool empty_ = true;
};

} // namespace GPoker
