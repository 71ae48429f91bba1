#pragma once

#include <cstdint>
#include <vector>

#include "GameTable/GPoker/POKER.h"

// The thirteen-card rules: row patterns and categories, row comparison. Stateless; every answer
// depends on the arguments only.
//
// Row categories: 0 empty, 1 high card, 2 pair, 3 two pairs, 4 three of a kind, 5 straight,
// 6 flush, 7 full house, 8 four of a kind, 9 straight flush.
//
// Cards of equal rank in a sort keep their relative order. A card whose suit is not 1..4 belongs
// to no suit: it is never part of a flush or a straight flush.
class CLogic_ShiSanZhang {
public:
    CLogic_ShiSanZhang();
    ~CLogic_ShiSanZhang();
    void Initialize();

    // Sets the first k entries to 1 and returns 1; returns 0 and changes nothing when the
    // selection is shorter than k or k is negative.
    int InitArrayNum(std::vector<int>& selection, int k) const;
    // out := cards[i] for every i < n whose selection entry is 1 (nothing when either is empty).
    void GetZuhePoker(const std::vector<int>& selection, int n, const std::vector<POKER>& cards,
                      std::vector<POKER>& out) const;
    // Appends to out the cards of all that equal no chosen card in point and suit, in order.
    void GetRemainPoker(const std::vector<POKER>& all, const std::vector<POKER>& chosen,
                        std::vector<POKER>& out) const;

    // Pattern tests: the row is not reordered; out holds the pattern cards, empty on false.
    bool IsDuiZi(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    bool IsLiangDui(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    bool IsSanTiao(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    // A run of consecutive points (five with fiveOnly, else the whole row); ace written as 14,
    // the run's start card last (A-2-3-4-5 reads 4, 3, 2, 14, 5).
    bool IsShunZi(const std::vector<POKER>& row, std::vector<POKER>& out, bool fiveOnly) const;
    bool IsTongHua(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    bool IsHuLu(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    bool IsTieZhi(const std::vector<POKER>& row, std::vector<POKER>& out) const;
    bool IsTongHuaShun(const std::vector<POKER>& row, std::vector<POKER>& out) const;

    // The row category 0..9 with its pattern cards in out (empty for 0 and 1). A high-card row
    // is sorted in place, point then suit descending.
    int CheckSuitPatterns(std::vector<POKER>& row, std::vector<POKER>& out) const;
    // 1 when a wins, -1 when b wins, 0 when undecided; type := the winner's (or the common)
    // category. High-card rows come back sorted as by CheckSuitPatterns.
    int8_t PokerCmp(std::vector<POKER>& a, std::vector<POKER>& b, int8_t& type) const;
};
