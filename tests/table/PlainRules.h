#pragma once

#include <cstdint>
#include <vector>

#include "GameTable/GPoker/POKER.h"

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

} // namespace plain
