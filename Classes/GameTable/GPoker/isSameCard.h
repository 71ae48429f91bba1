#pragma once
// Matching and ordering the card fan's sprites by the card they show.

#include "GameTable/GPoker/POKER.h"
#include "GameTable/GPoker/PokerCardFace.h"

namespace GPoker {

// True for a sprite showing the card: same point and same suit.
struct isSameCard {
    explicit isSameCard(const POKER& card) : card_(card) {}

    bool operator()(const PokerCardFace* sprite) const {
        return sprite != nullptr && sprite->getCardValue() == card_.point &&
               sprite->getCardType() == card_.suit;
    }

private:
    POKER card_;
};

// The fan's order: the higher point first, and of equal points the higher suit first.
inline bool PokerCardCompare(const PokerCardFace* a, const PokerCardFace* b) {
    return a->getCardValue() > b->getCardValue() ||
           (a->getCardValue() == b->getCardValue() && a->getCardType() > b->getCardType());
}

} // namespace GPoker
