/*
 * Shuffles the deck, arranges hands for bots, checks rows and scores a round of a thirteen-card
 * game. Cards are turned into POKER values so that CLogic_ShiSanZhang can rank rows and recognise
 * special hands. An arranged hand is one list in the order front, middle, back, with 3, 5 and 5
 * cards; botArrangement builds that order and scoreRound cuts it up again. The functions keep no
 * state between calls apart from the caller's random generator.
 */
#include "localserver/Rules.h"

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

#include <algorithm>

namespace localserver {

namespace {

// POKER takes the suit first, while Card is written point first. A range that runs past the end
// gives fewer cards rather than failing.
std::vector<POKER> toPoker(const std::vector<Card>& cards, size_t from, size_t count) {
    std::vector<POKER> out;
    for (size_t i = from; i < from + count && i < cards.size(); ++i)
        out.emplace_back(static_cast<int8_t>(cards[i].suit), static_cast<int8_t>(cards[i].point));
    return out;
}

std::vector<Card> toCards(const std::vector<POKER>& cards) {
    std::vector<Card> out;
    // A point of 1 becomes 14, since the deck here numbers points from 2 to 14 and sameCards would
    // otherwise see a different card.
    for (const POKER& c : cards)
        out.push_back(Card{c.point == 1 ? 14 : c.point, c.suit});
    return out;
}

// a beats or ties b. PokerCmp sorts its arguments, so it gets copies.
int compare(std::vector<POKER> a, std::vector<POKER> b) {
    CLogic_ShiSanZhang rules;
    int8_t type = 0;
    return rules.PokerCmp(a, b, type);
}

// The strongest `size` cards of `cards`, with the rest in `rest`; with beatRest, only choices
// that beat or tie what they leave (when there is one).
void strongest(const std::vector<POKER>& cards, size_t size, std::vector<POKER>& best,
               std::vector<POKER>& rest, bool beatRest) {
    // Tries every selection: 1287 ways for 5 of 13 cards, 56 for 5 of 8. size must not exceed the
    // number of cards, and cards must be a different vector from best and rest, which are
    // overwritten while it is still being read.
    const size_t n = cards.size();
    std::vector<int> pick(n, 0);
    std::fill(pick.begin(), pick.begin() + static_cast<long>(size), 1);
    // next_permutation visits every arrangement only when it starts from the lowest one, with the
    // zeros in front.
    std::sort(pick.begin(), pick.end());
    bool found = false;
    do {
        std::vector<POKER> chosen, left;
        for (size_t i = 0; i < n; ++i)
            (pick[i] != 0 ? chosen : left).push_back(cards[i]);
        if (beatRest && compare(chosen, left) < 0)
            continue;
        if (!found || compare(chosen, best) > 0) {
            best = chosen;
            rest = left;
            found = true;
        }
    } while (std::next_permutation(pick.begin(), pick.end()));
    // If every choice loses to what it leaves, the search runs again without that condition, so
    // best and rest are still filled. The second call cannot recurse further.
    if (!found && beatRest)
        strongest(cards, size, best, rest, false);
}

} // namespace

std::vector<Card> shuffledDeck(std::mt19937& rng) {
    std::vector<Card> deck;
    for (int suit = 1; suit <= 4; ++suit)
        for (int point = 2; point <= 14; ++point)
            deck.push_back(Card{point, suit});
    // Each place from the last down swaps with a random one at or below it, itself included, so a
    // card may stay where it is.
    for (size_t i = deck.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(deck[i], deck[pick(rng)]);
    }
    return deck;
}

bool sameCards(std::vector<Card> a, std::vector<Card> b) {
    auto order = [](const Card& x, const Card& y) {
        return x.point != y.point ? x.point < y.point : x.suit < y.suit;
    };
    // Sorting the copies makes the order irrelevant while duplicates still count.
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.point == y.point && x.suit == y.suit;
           });
}

// Hands of any other size than 13 give 0, the value for no special type.
int specialTypeOf(const std::vector<Card>& hand) {
    CLogic_ShiSanZhang rules;
    std::vector<POKER> cards = toPoker(hand, 0, hand.size());
    return cards.size() == 13 ? rules.CheckSpecialSuitPatterns(cards) : 0;
}

bool rowsInOrder(const std::vector<Card>& front, const std::vector<Card>& middle,
                 const std::vector<Card>& back) {
    if (front.size() != 3 || middle.size() != 5 || back.size() != 5)
        return false;
    const auto f = toPoker(front, 0, 3);
    const auto m = toPoker(middle, 0, 5);
    const auto b = toPoker(back, 0, 5);
    return compare(m, f) >= 0 && compare(b, m) >= 0;
}

std::vector<Card> botArrangement(const std::vector<Card>& hand, int specialType) {
    if (specialType != 0) {
        CLogic_ShiSanZhang rules;
        std::vector<POKER> cards = toPoker(hand, 0, hand.size());
        rules.sortSpecialPoker(cards, specialType);
        return toCards(cards);
    }
    const std::vector<POKER> all = toPoker(hand, 0, hand.size());
    std::vector<POKER> back, rest, middle, front;
    // The back takes the best five of all thirteen, so the middle, chosen from the remaining
    // eight, cannot beat it. Only the middle then needs the condition against the three cards it
    // leaves for the front.
    strongest(all, 5, back, rest, false);
    strongest(rest, 5, middle, front, true);
    std::vector<Card> out = toCards(front);
    for (const Card& c : toCards(middle))
        out.push_back(c);
    for (const Card& c : toCards(back))
        out.push_back(c);
    return out;
}

// Each pair of hands is compared once, and whatever one side gains the other loses, so the totals
// of a round add up to zero.
std::vector<RoundScore> scoreRound(const std::vector<Arranged>& hands, int specialBonus) {
    std::vector<RoundScore> scores(hands.size());
    for (size_t i = 0; i < hands.size(); ++i) {
        for (size_t j = i + 1; j < hands.size(); ++j) {
            const Arranged& a = hands[i];
            const Arranged& b = hands[j];
            // One special hand is enough to skip the rows for this pair. The higher type number
            // takes the bonus, so type 3 beats an ordinary hand's 0, and equal types exchange
            // nothing.
            if (a.special != 0 || b.special != 0) {
                const int sign = a.special == b.special ? 0 : (a.special > b.special ? 1 : -1);
                scores[i].special += sign * specialBonus;
                scores[j].special -= sign * specialBonus;
                continue;
            }
            int won = 0;
            for (int row = 0; row < 3; ++row) {
                // The rows start at cards 0, 3 and 8.
                const size_t from = row == 0 ? 0 : (row == 1 ? 3 : 8);
                const size_t count = row == 0 ? 3 : 5;
                const int r = compare(toPoker(a.cards, from, count), toPoker(b.cards, from, count));
                scores[i].rows[row] += r;
                scores[j].rows[row] -= r;
                won += r;
            }
            // Relies on compare giving 1, 0 or -1 per row, so a tied row rules out a sweep. The
            // winner has 3 points from the rows and gets 3 more here, 6 in all.
            if (won == 3 || won == -3) {
                // Three rows to one: the pair counts twice.
                const size_t winner = won > 0 ? i : j;
                const size_t loser = won > 0 ? j : i;
                scores[winner].shots += 3;
                scores[loser].shots -= 3;
                ++scores[winner].swept;
            }
        }
    }
    for (RoundScore& s : scores)
        s.total = s.rows[0] + s.rows[1] + s.rows[2] + s.shots + s.special;
    return scores;
}

} // namespace localserver
