/*
 * Counts the points of the row, lists the distinct ones by frequency and then by height, and looks
 * for a flush and a straight; the first category that fits, from 9 down to 1, is returned. The row
 * must not be empty and its points must lie in 2 to 14.
 */
#include "StandardRank.h"

#include <algorithm>

namespace tabletest {

std::vector<int> standardRank(const std::vector<POKER>& row) {
    int count[15] = {0};
    for (const POKER& c : row) {
        ++count[c.point];
    }
    // Points grouped by how often they occur, larger groups first, then higher points.
    std::vector<std::pair<int, int>> groups;
    for (int p = 14; p >= 2; --p) {
        if (count[p] > 0) {
            groups.push_back({count[p], p});
        }
    }
    // Stability keeps the falling point order among equal counts: 5-5-K-K-9 gives 13, 5, 9.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> byGroup;
    for (const auto& g : groups) {
        byGroup.push_back(g.second);
    }

    bool flush = row.size() == 5;
    for (const POKER& c : row) {
        flush = flush && c.suit == row[0].suit;
    }
    int straightRank = 0; // twice the top point; the wheel sits between 26 (K) and 28 (A)
    if (row.size() == 5 && groups.size() == 5) {
        // Five different points spanning 4 must be consecutive: 9-8-7-6-5 gives 9 - 5 = 4 and rank
        // 18.
        if (byGroup[0] - byGroup[4] == 4) {
            straightRank = 2 * byGroup[0];
        } else if (byGroup == std::vector<int>{14, 5, 4, 3, 2}) {
            straightRank = 27;
        }
    }

    auto with = [&](int category, std::vector<int> tail) {
        tail.insert(tail.begin(), category);
        return tail;
    };
    if (flush && straightRank) {
        return {9, straightRank};
    }
    if (groups[0].first == 4) {
        return {8, byGroup[0]};
    }
    if (groups[0].first == 3 && groups.size() > 1 && groups[1].first == 2) {
        return {7, byGroup[0]};
    }
    if (flush) {
        std::vector<int> tail = byGroup;
        // The suit goes last, so it decides only when all five points are equal.
        tail.push_back(row[0].suit);
        return with(6, tail);
    }
    if (straightRank) {
        return {5, straightRank};
    }
    if (groups[0].first == 3) {
        return {4, byGroup[0]};
    }
    if (groups[0].first == 2 && groups.size() > 1 && groups[1].first == 2) {
        return with(3, byGroup);
    }
    if (groups[0].first == 2) {
        return with(2, byGroup);
    }
    return with(1, byGroup);
}

} // namespace tabletest
