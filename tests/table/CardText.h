#pragma once

#include <string>
#include <vector>

#include "GameTable/GPoker/POKER.h"

namespace tabletest {

// "AS KH 10D 2C": point (2-10, J, Q, K, A, or 1 for an ace written low) then suit letter
// (D, C, H, S, or a digit for an odd suit value).
POKER card(const std::string& text);
std::vector<POKER> cards(const std::string& text);
std::string text(const std::vector<POKER>& row);
std::string text(const POKER& c);

// The 52 cards, diamonds 2..A, clubs, hearts, spades.
std::vector<POKER> deck();

// An arrangement's groups as a client sends them (20006) for a hand whose rows are back,
// middle, front = cards 0-4, 5-9, 10-12: "0" to "12" front, middle, back, no special hand.
std::string arrangementText(const std::vector<POKER>& hand);

// Same cards in any order.
bool sameCards(std::vector<POKER> a, std::vector<POKER> b);

} // namespace tabletest
