#pragma once

#include <cstdint>
#include <vector>

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

// The rules written the plain way (copy, sort, scan), kept as the oracle for the engine's faster
// forms. Sorts are stable, which is one of the orders an unstable sort may give.
namespace plain {

using Row = std::vector<POKER>;

bool IsDuiZi(const Row& row, Row& out);
bool IsLiangDui(const Row& row, Row& out);
bool IsSanTiao(const Row& row, Row& out);
bool IsShunZi(const Row& row, Row& out, bool fiveOnly);
bool IsTongHua(const Row& row, Row& out);
bool IsHuLu(const Row& row, Row& out);
bool IsTieZhi(const Row& row, Row& out);
bool IsTongHuaShun(const Row& row, Row& out);
int CheckSuitPatterns(Row& row, Row& out);
int8_t PokerCmp(Row& a, Row& b, int8_t& type);

void GetPairData(const Row& cards, std::vector<PairsData>& out, bool filter);
void GetTPairData(const Row& cards, std::vector<TPairsData>& out);
void GetTripData(const Row& cards, std::vector<TriplesData>& out);
void GetFourData(const Row& cards, std::vector<FourData>& out);
void GetStraightData(const Row& cards, std::vector<StraightData>& out);
void GetFlushData(const Row& cards, std::vector<StraightData>& out);
void GetGrandStraightData(const Row& cards, std::vector<StraightData>& out);
void GetSingleData(const Row& cards, std::vector<SinglesData>& out);
bool IsSanTongHua(Row& hand);
bool IsSanShunZi(const Row& hand, Row& out);
bool IsRemainPokerSunZi(const Row& ten, Row& out);

} // namespace plain
