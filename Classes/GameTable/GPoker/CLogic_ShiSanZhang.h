#pragma once

#include <cstdint>
#include <vector>

#include "GameTable/GPoker/FourData.h"
#include "GameTable/GPoker/POKER.h"
#include "GameTable/GPoker/PairsData.h"
#include "GameTable/GPoker/SinglesData.h"
#include "GameTable/GPoker/StraightData.h"
#include "GameTable/GPoker/TPairsData.h"
#include "GameTable/GPoker/TriplesData.h"

// The thirteen-card rules: row patterns and categories, row comparison, hint candidates and the
// special hands. Stateless; every answer depends on the arguments only. Three sources: rows and
// comparison (CLogic_ShiSanZhang.cpp), candidates and hints (...Hints.cpp), special hands
// (...Special.cpp).
//
// Cards of equal rank in a sort keep their relative order. A card whose suit is not 1..4 belongs
// to no suit: it is never part of a flush or a straight flush.
class CLogic_ShiSanZhang {
public:
    // Row categories, as CheckSuitPatterns and PokerCmp answer them (the row-type pictures and
    // the servers use the same numbers).
    enum RowCategory : int {
        kEmptyRow = 0,
        kHighCard = 1,
        kPair = 2,
        kTwoPairs = 3,
        kThreeOfAKind = 4,
        kStraight = 5,
        kFlush = 6,
        kFullHouse = 7,
        kFourOfAKind = 8,
        kStraightFlush = 9,
    };
    // Special-hand types, as the servers send them and CheckSpecialSuitPatterns answers them.
    enum SpecialType : int {
        kNoSpecial = 0,
        kThreeFlushes = 1,
        kThreeStraights = 2,
        kSixPairs = 3, // six pairs and a single
        kDragon = 4,
        kSupremeDragon = 5,
    };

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

    // Hint candidates, appended to out in their fixed order; each returns 1, except that
    // GetFlushData returns 0 for fewer than five cards.
    int GetPairData(std::vector<POKER> cards, std::vector<PairsData>& out, bool filter) const;
    int GetTPairData(std::vector<POKER> cards, std::vector<TPairsData>& out) const;
    int GetTripData(std::vector<POKER> cards, std::vector<TriplesData>& out) const;
    int GetFourData(std::vector<POKER> cards, std::vector<FourData>& out) const;
    int GetStraightData(std::vector<POKER> cards, std::vector<StraightData>& out) const;
    int GetFlushData(std::vector<POKER> cards, std::vector<StraightData>& out) const;
    int GetGrandStraightData(std::vector<POKER> cards, std::vector<StraightData>& out) const;
    int GetSingleData(std::vector<POKER> cards, std::vector<SinglesData>& out) const;

    // Keeps bigger sets whole: drops the candidates that split a larger set of their point,
    // unless that would drop them all.
    void FilterSplit(const std::vector<POKER>& cards, std::vector<PairsData>& candidates) const;
    void FilterSplit(const std::vector<POKER>& cards, std::vector<TPairsData>& candidates) const;
    void FilterSplit(const std::vector<POKER>& cards, std::vector<TriplesData>& candidates) const;

    // Hint steps of the arrangement screen's buttons, over the cards not yet placed in a row:
    // the candidate of the kind at index, completed to a row as the button shows it, appended
    // to out. index wraps to 0 when it is past the last candidate and moves on by one after
    // each hint; nothing is appended (and index stays 0) when there is no candidate.
    void HintPairs(const std::vector<POKER>& unplaced, uint8_t& index,
                   std::vector<POKER>& out) const;
    void HintTPairs(const std::vector<POKER>& unplaced, uint8_t& index,
                    std::vector<POKER>& out) const;
    void HintTriples(const std::vector<POKER>& unplaced, uint8_t& index,
                     std::vector<POKER>& out) const;
    void HintFour(const std::vector<POKER>& unplaced, uint8_t& index,
                  std::vector<POKER>& out) const;
    void HintFullHouse(const std::vector<POKER>& unplaced, uint8_t& index,
                       std::vector<POKER>& out) const;
    // The five-card kinds: the candidate alone is the hint.
    void HintStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                      std::vector<POKER>& out) const;
    void HintFlush(const std::vector<POKER>& unplaced, uint8_t& index,
                   std::vector<POKER>& out) const;
    void HintGrandStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                           std::vector<POKER>& out) const;
    // Whether the unplaced cards hold a row of the category (2 to 9); false for fewer than two
    // cards and for any other category.
    bool HasHint(const std::vector<POKER>& unplaced, int category) const;

    // Special hands of thirteen cards. IsSanTongHua and IsLiuDuiBan rewrite the hand on success
    // (flush groups of 5, 5, 3; points descending).
    bool IsSanTongHua(std::vector<POKER>& hand) const;
    bool IsSanShunZi(const std::vector<POKER>& hand, std::vector<POKER>& out) const;
    bool IsRemainPokerSunZi(const std::vector<POKER>& ten, std::vector<POKER>& out) const;
    bool IsLiuDuiBan(std::vector<POKER>& hand) const;
    bool IsYiTiaoLong(const std::vector<POKER>& hand) const;
    bool IsZunQinglong(const std::vector<POKER>& hand) const;
    int CheckSpecialSuitPatterns(std::vector<POKER>& hand) const;
    // Lays a special hand out as front 3, middle 5, back 5. A hand that does not decompose as
    // its type says is left unchanged.
    void sortSpecialPoker(std::vector<POKER>& hand, int type) const;
};
