/*
 * Converts between cards and the short text that tests write, and builds the deck and the
 * arrangement message. card() reads back what text() prints for points 0 to 14 and suits 0 to 9.
 */
#include "CardText.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tabletest {

POKER card(const std::string& t) {
    if (t.size() < 2) {
        throw std::invalid_argument("bad card " + t);
    }
    // The last character is the suit and all before it the point: "10D" splits into "10" and 'D'.
    const std::string p = t.substr(0, t.size() - 1);
    const char s = t.back();
    int point = 0;
    if (p == "A") {
        point = 14;
    } else if (p == "K") {
        point = 13;
    } else if (p == "Q") {
        point = 12;
    } else if (p == "J") {
        point = 11;
    } else {
        // stoi throws std::invalid_argument when it finds no number, the same type as for a text
        // that is too short.
        point = std::stoi(p);
    }
    int suit = 0;
    switch (s) {
    case 'D':
        suit = 1;
        break;
    case 'C':
        suit = 2;
        break;
    case 'H':
        suit = 3;
        break;
    case 'S':
        suit = 4;
        break;
    default:
        // A digit stands for its own value, so a test can make a suit outside 1 to 4: '7' gives 7.
        suit = s - '0';
    }
    return POKER(static_cast<int8_t>(suit), static_cast<int8_t>(point));
}

std::vector<POKER> cards(const std::string& t) {
    std::vector<POKER> out;
    std::istringstream in(t);
    std::string w;
    while (in >> w) {
        out.push_back(card(w));
    }
    return out;
}

std::string text(const POKER& c) {
    static const char* names[] = {"0", "1", "2",  "3", "4", "5", "6", "7",
                                  "8", "9", "10", "J", "Q", "K", "A"};
    std::string out = c.point >= 0 && c.point <= 14 ? names[c.point] : std::to_string(c.point);
    // Indexed by suit value, so the order must match the switch in card().
    static const char suits[] = "0DCHS";
    out += c.suit >= 0 && c.suit <= 4 ? suits[c.suit] : static_cast<char>('0' + c.suit);
    return out;
}

std::string text(const std::vector<POKER>& row) {
    std::string out;
    for (const POKER& c : row) {
        if (!out.empty()) {
            out += ' ';
        }
        out += text(c);
    }
    return out;
}

std::vector<POKER> deck() {
    std::vector<POKER> d;
    for (int s = 1; s <= 4; ++s) {
        for (int p = 2; p <= 14; ++p) {
            d.push_back(POKER(static_cast<int8_t>(s), static_cast<int8_t>(p)));
        }
    }
    return d;
}

// Works on copies, so the callers' rows keep their order. Repeats count: two AS do not match one.
bool sameCards(std::vector<POKER> a, std::vector<POKER> b) {
    auto key = [](const POKER& x, const POKER& y) { return PokerPointSuitCompare(x, y); };
    std::sort(a.begin(), a.end(), key);
    std::sort(b.begin(), b.end(), key);
    return a == b;
}

// Needs 13 cards, since the indexes are unchecked. With the ace of spades at hand[10] the text
// opens "[0=PokerSuit,4,PokerPoint,14]".
std::string arrangementText(const std::vector<POKER>& hand) {
    const std::vector<POKER> order = {hand[10], hand[11], hand[12], hand[5], hand[6],
                                      hand[7],  hand[8],  hand[9],  hand[0], hand[1],
                                      hand[2],  hand[3],  hand[4]};
    std::string out;
    for (size_t i = 0; i < order.size(); ++i)
        out += "[" + std::to_string(i) + "=PokerSuit," + std::to_string(order[i].suit) +
               ",PokerPoint," + std::to_string(order[i].point) + "]";
    return out + "[PokerSpecialType=SpecialType,0]";
}

} // namespace tabletest
