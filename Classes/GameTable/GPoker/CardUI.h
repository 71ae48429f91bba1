#pragma once
// The arrangement screen ("Game02.csb"): the dealt hand in the card fan, eight pattern-hint
// buttons, the front ("toudao", 3 cards), middle ("zhongdao", 5) and back ("weidao", 5) rows,
// placed and taken back by their buttons or a tap, with the row order checked before every
// placement and before the submission (message 20006 through the table controller). A deal with
// a special hand offers it through SpecialCardUI. The table screen creates and removes it. Main
// thread only.

#include "GUI/Base/VXLayer.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "GameTable/GPoker/POKER.h"
#include "hostkit/scene/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
class Button;
class Image;
class Node;
class Sprite;
class Widget;
enum class TouchPhase;
} // namespace hostkit

namespace GPoker {

class CardListBoard;
class GameTableLogic;
class SpecialCardUI;

class CardUI : public VX::VXLayer {
public:
    static constexpr int kRows = 3;
    static constexpr int kSlots = 13;
    static constexpr int kHints = 8;
    static constexpr int kOkTag = 2001;     // 2001 front, 2002 middle, 2003 back
    static constexpr int kCancelTag = 3001; // 3001 front, 3002 middle, 3003 back

    // The controller is not owned.
    explicit CardUI(GameTableLogic* logic);
    ~CardUI() override;

    // Null (with the internal-fault box) when the layer cannot be made.
    static CardUI* create(GameTableLogic* logic);
    bool init() override;
    virtual void LoadLayerout();

    // Shows every row empty and empties the card fan.
    void clear();
    // The hand of a deal: all at once, or one card every 0.1 s. Nothing for null.
    void addHandCardList(MY_DEAL* deal, bool allAtOnce);

    // Touch handlers; each acts on the end of a touch only.
    void CardType(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void Ok(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void Cancel(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void BandEvent(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenCards(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void openSpecialCardUI(hostkit::Ref* sender, hostkit::TouchPhase phase);

    // A placed row shown in its slots and taken out of the fan.
    void addFirstCardList();
    void addSecondCardList();
    void addThirdCardList();
    // A row emptied: its cards go back into the fan, lowered.
    void removeFirstCardList(const std::vector<POKER>& cards);
    void removeSecondCardList(const std::vector<POKER>& cards);
    void removeThirdCardList(const std::vector<POKER>& cards);
    // Places the last row when only its cards are left in the fan.
    void callLeftUp();
    void RefreshCardTyepBtn();
    // The end of a deal: the special-hand offer and the hint buttons.
    void SpecailCardEnd();
    // Submits the special hand: the hand in dealt order as 3, 5 and 5 cards.
    void CallAllUp();
    void ClearAllCardIndexs();

    CardListBoard* getCardList() const { return cardList_; }
    hostkit::Node* getBase() const { return base_; }
    int getSpecialType() const { return specialType_; }
    const std::vector<POKER>& getHand() const { return hand_; }

private:
    enum Row { kFront = 0, kMiddle = 1, kBack = 2 };

    std::vector<POKER> rowCards(Row row) const;
    bool isPlaced(Row row) const { return !rowCards(row).empty(); }
    // Whether row a beats row b (a tie does not).
    bool beats(std::vector<POKER> a, std::vector<POKER> b) const;
    std::vector<POKER> raised() const;
    // Stores the row in the controller and shows it; false when the controller refuses it.
    bool place(Row row, const std::vector<POKER>& cards);
    void showRow(Row row);
    // Its slots (and their horse signs) and its category picture hidden.
    void hideRow(Row row);
    void emptyRow(Row row, const std::vector<POKER>& cards);
    // The row taken back from the controller and emptied, its confirm button shown again.
    void takeBack(Row row);
    void setRowButtons(Row row, bool placed);
    // One of "GAME_1" to "GAME_4" over the back row.
    void tip(const char* key);
    // Rows stay as they are while cards are still being dealt.
    bool dealing() const;
    void showLoading();

    CardListBoard* cardList_ = nullptr;
    hostkit::Node* base_ = nullptr;
    hostkit::Sprite* rowTypes_[kRows] = {};
    hostkit::Button* okButtons_[kRows] = {};
    hostkit::Button* cancelButtons_[kRows] = {};
    hostkit::Image* slots_[kSlots] = {};
    hostkit::Button* hintButtons_[kHints] = {};
    // The dialog opened from this screen (kept, so a second press while it shows does nothing).
    hostkit::RefPtr<SpecialCardUI> specialCardUI_;
    hostkit::Button* specialButton_ = nullptr;
    int8_t specialType_ = 0;
    std::vector<POKER> hand_;
    GameTableLogic* logic_ = nullptr;
    hostkit::Widget* rowWidgets_[kRows] = {};
};

} // namespace GPoker
