#pragma once
// What the card fan's matching and order read of a card sprite: the card it shows. The card
// sprite of the seat widgets implements it.

namespace GPoker {

class PokerCardFace {
public:
    virtual ~PokerCardFace() = default;

    // The point, 2 to 14 (ace 14).
    virtual int getCardValue() const = 0;
    // The suit, 1 to 4 (diamonds, clubs, hearts, spades).
    virtual int getCardType() const = 0;
};

} // namespace GPoker
