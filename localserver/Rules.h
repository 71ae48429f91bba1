#pragma once
// The table rules the stand-in servers apply: deal, special hands, row order, bot arrangements
// and scoring. Card logic is the game's own rules engine.

#include "localserver/LocalServers.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace localserver {

// 52 cards in a random order.
std::vector<Card> shuffledDeck(std::mt19937& rng);
bool sameCards(std::vector<Card> a, std::vector<Card> b);
// The special-hand type 0..5 of thirteen cards.
int specialTypeOf(const std::vector<Card>& hand);
// Back >= middle >= front. Rows of 3, 5 and 5 cards.
bool rowsInOrder(const std::vector<Card>& front, const std::vector<Card>& middle,
                 const std::vector<Card>& back);
// Rows front 0..2, middle 3..7, back 8..12 in a legal order: the strongest back of the hand,
// then the strongest middle that still beats the front. A special hand laid out as its type.
std::vector<Card> botArrangement(const std::vector<Card>& hand, int specialType);

struct Arranged {
    std::vector<Card> cards; // 13: front, middle, back
    int special = 0;         // the special type claimed (0: rows are compared)
};

struct RoundScore {
    int rows[3] = {0, 0, 0}; // front, middle, back
    int shots = 0;           // extra from sweeping all three rows against a player
    int special = 0;         // special-hand bonus won or lost
    int total = 0;
    int swept = 0; // players this one beat in all three rows
};

// Every pair compares row by row (+1, -1, 0); three rows won against one player double the pair;
// a special hand takes `specialBonus` from each ordinary hand (the higher type from a lower one).
std::vector<RoundScore> scoreRound(const std::vector<Arranged>& hands, int specialBonus);

} // namespace localserver
