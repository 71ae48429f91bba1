/*
 * Shows one player's cards, hand categories and points in the widgets of a panel it looks up but
 * does not own. loadComponet has to run first: it fills the pointers the row methods use, and a
 * widget that is not found stays null and is skipped. Both ways of showing cards go through
 * showCard, which stops at a second ace of spades. AddScore records a row's points and, with the
 * back row, announces the seat's total on the event bus.
 */
#include "GameTable/GPoker/ComparePlayerUI.h"

#include "CConfig/CCConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GameTable/GPoker/PokerCard.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "hostkit/ui/Widget.h"

#include <cstdio>
#include <string>

namespace GPoker {

namespace {

const char* const kRowNames[ComparePlayerUI::kRows] = {"toudao", "zhongdao", "weidao"};
// Where each row's slots start among the thirteen, and how many it has.
const int kRowFirst[ComparePlayerUI::kRows] = {0, 3, 8};
const int kRowSize[ComparePlayerUI::kRows] = {3, 5, 5};
// The one card that may not show twice: the hand data is corrupt then.
const char* const kSpadeAce = "S14.png";

// The picture numbers do not follow the type order (1 gives 12, 2 gives 11, 3 gives 10), so they
// cannot be computed from the type. Null for other types, 0 included, makes setSpecialCardType
// leave the picture as it was.
const char* specialPicture(int type) {
    switch (type) {
    case 1:
        return "game/paixing12.png";
    case 2:
        return "game/paixing11.png";
    case 3:
        return "game/paixing10.png";
    case 4:
        return "game/paixing13.png";
    case 5:
        return "game/paixing14.png";
    default:
        return nullptr;
    }
}

void corrupt() {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->CallScene();
}

} // namespace

ComparePlayerUI::ComparePlayerUI(int index) : scores_(new int[kRows]()), index_(index) {}

ComparePlayerUI::~ComparePlayerUI() {
    delete[] scores_;
}

// The array must come from new[] and hold kRows ints: AddScore writes into it and the destructor
// frees it. Passing back the pointer from getScore changes nothing, since deleting it first would
// leave scores_ pointing at freed memory.
void ComparePlayerUI::setScore(int* scores) {
    if (scores == scores_)
        return;
    delete[] scores_;
    scores_ = scores;
}

void ComparePlayerUI::loadComponet(hostkit::Widget* panel) {
    panel_ = panel;
    if (panel == nullptr)
        return;
    for (int row = 0; row < kRows; ++row) {
        hostkit::Node* layout = panel->childByName(kRowNames[row]);
        if (layout == nullptr)
            continue;
        types_[row] = dynamic_cast<hostkit::Sprite*>(layout->childByName("paixing"));
        for (int i = 0; i < kRowSize[row]; ++i) {
            auto* slot =
                dynamic_cast<hostkit::Image*>(layout->childByName("pai" + std::to_string(i + 1)));
            // The rows share one flat array: "pai3" of the middle row (i = 2) lands at 3 + 2 = 5.
            slots_[kRowFirst[row] + i] = slot;
            if (slot != nullptr)
                slot->setVisible(false);
        }
        texts_[row] = dynamic_cast<hostkit::BitmapText*>(layout->findByName("shuzi"));
        if (types_[row] != nullptr)
            types_[row]->setVisible(false);
        if (texts_[row] != nullptr)
            texts_[row]->setVisible(false);
    }
    special_ = dynamic_cast<hostkit::Sprite*>(panel->childByName("teshupaixing"));
    if (special_ != nullptr)
        special_->setVisible(false);
}

bool ComparePlayerUI::showsSpecial() const {
    return special_ != nullptr && special_->isVisible();
}

void ComparePlayerUI::setSpecialCardType(int type) {
    const char* picture = specialPicture(type);
    if (picture == nullptr || special_ == nullptr)
        return;
    special_->setPicture(picture);
    special_->setVisible(true);
}

void ComparePlayerUI::SetCardType(int row, int category, int specialType) {
    if (row < 0 || row >= kRows || specialType != 0 || types_[row] == nullptr)
        return;
    char picture[32];
    // Category 3 gives "game/paixing03.png"; 32 bytes hold the name for any int.
    std::snprintf(picture, sizeof picture, "game/paixing%02d.png", category);
    types_[row]->setPicture(picture);
    types_[row]->setVisible(true);
}

void ComparePlayerUI::HideCardType(int row) {
    if (row >= 0 && row < kRows && types_[row] != nullptr)
        types_[row]->setVisible(false);
}

bool ComparePlayerUI::showCard(hostkit::Image* slot, const POKER& card, bool& spadeAce) {
    const std::string name = PokerCard::getCardTextureFileName(card.suit, card.point);
    // Tested before the slot is touched, so a second ace leaves its slot unchanged, while cards
    // shown earlier in the same call stay.
    if (name == kSpadeAce) {
        if (spadeAce) {
            corrupt();
            return false;
        }
        spadeAce = true;
    }
    slot->setVisible(true);
    slot->loadPicture(name, hostkit::PictureSource::Frame);
    // A slot can be filled again, so a child left under this name by the previous card goes first.
    slot->removeByName(PokerCard::kMorseName);
    PokerCard::showHorseCard(card.suit, card.point, slot);
    return true;
}

bool ComparePlayerUI::SetCards(int row, std::vector<POKER> cards) {
    // True means no corrupt cards were met, not that something was shown.
    if (row < 0 || row >= kRows)
        return true;
    bool spadeAce = false;
    // Surplus cards are dropped; with too few, the remaining slots stay as they were.
    const size_t count = std::min(cards.size(), static_cast<size_t>(kRowSize[row]));
    for (size_t i = 0; i < count; ++i) {
        hostkit::Image* slot = slots_[kRowFirst[row] + i];
        if (slot == nullptr)
            continue;
        empty_ = false;
        if (!showCard(slot, cards[i], spadeAce))
            return false;
    }
    return true;
}

bool ComparePlayerUI::showSuplusCards(const std::vector<POKER>& cards, hostkit::Node* widget) {
    if (widget == nullptr)
        return true;
    widget->setVisible(true);
    bool spadeAce = false;
    const size_t count = std::min(cards.size(), static_cast<size_t>(kSlots));
    for (size_t i = 0; i < count; ++i) {
        // Looked up in the given widget instead of slots_, and empty_ is not touched, so isEmpty
        // keeps its value.
        auto* slot =
            dynamic_cast<hostkit::Image*>(widget->childByName("pai" + std::to_string(i + 1)));
        if (slot != nullptr && !showCard(slot, cards[i], spadeAce))
            return false;
    }
    return true;
}

void ComparePlayerUI::AddScore(int row, int points, hostkit::Point, int total, int seat) {
    if (row < 0 || row >= kRows)
        return;
    scores_[row] = points;
    if (hostkit::BitmapText* text = texts_[row]) {
        text->setVisible(true);
        text->setPosition(0, 0);
        if (points > 0)
            text->setText("+" + std::to_string(points));
        else if (points < 0)
            text->setText(std::to_string(points));
    }
    // The front and middle rows stop here. The event carries the caller's total, which is not
    // summed from scores_.
    if (row != kRows - 1)
        return;
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent("GAMEINFO.SCORE",
                          hostkit::Value(hostkit::ValueMap{{"seat", hostkit::Value(seat)},
                                                           {"score", hostkit::Value(total)}}));
}

} // namespace GPoker
