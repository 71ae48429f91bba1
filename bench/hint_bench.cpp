// One press of each hint button on thirteen unplaced cards, for the hands that give each walker
// the most candidates: thirteen of one suit (1,287 flushes), three fours of a kind and a single
// (18 pairs, 108 two pairs, 12 sets), and thirteen cards on five points (108 straights).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

namespace {

using Row = std::vector<POKER>;

// Reads words separated by spaces: the last character is the suit, the rest the point. "10S" gives
// point 10 and suit 4, as S is at index 3 in "DCHS" and suits start at 1; an ace counts as 14. Any
// other point text must be a number, or std::stoi throws.
Row parse(const std::string& text) {
    Row out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        const std::string p = w.substr(0, w.size() - 1);
        const int point = p == "A"   ? 14
                          : p == "K" ? 13
                          : p == "Q" ? 12
                          : p == "J" ? 11
                                     : std::stoi(p);
        const int suit = static_cast<int>(std::string("DCHS").find(w.back())) + 1;
        out.push_back(POKER(static_cast<int8_t>(suit), static_cast<int8_t>(point)));
    }
    return out;
}

// The benchmark argument picks the row, so a new hand also needs a wider DenseRange at the
// registrations below.
const char* const kHands[] = {
    "2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS",
    "KS KH KD KC QS QH QD QC JS JH JD JC 2D",
    "5S 5H 5D 6S 6H 6D 7S 7H 7D 8S 8H 9S 9H",
};

using Step = void (CLogic_ShiSanZhang::*)(const Row&, uint8_t&, Row&) const;

// Shared body of the button benchmarks; step picks the rule to press. The index is kept across
// iterations and passed by reference, so each press starts from the value the previous one left,
// as with repeated presses of one button.
void press(benchmark::State& state, Step step) {
    CLogic_ShiSanZhang rules;
    const Row unplaced = parse(kHands[state.range(0)]);
    uint8_t index = 0;
    Row out;
    out.reserve(8);
    for (auto _ : state) {
        // Clearing keeps the reserved room, so a result of up to eight cards needs no new
        // allocation in the timed loop.
        out.clear();
        (rules.*step)(unplaced, index, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PressPairs(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintPairs);
}
void BM_PressTwoPairs(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintTPairs);
}
void BM_PressTriples(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintTriples);
}
void BM_PressFour(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintFour);
}
void BM_PressFullHouse(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintFullHouse);
}
void BM_PressStraight(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintStraight);
}
void BM_PressFlush(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintFlush);
}
void BM_PressGrandStraight(benchmark::State& s) {
    press(s, &CLogic_ShiSanZhang::HintGrandStraight);
}

// One iteration asks about all eight categories from 2 to 9, so the time is for a whole refresh,
// not one query.
void BM_ButtonRefresh(benchmark::State& state) {
    CLogic_ShiSanZhang rules;
    const Row unplaced = parse(kHands[state.range(0)]);
    for (auto _ : state) {
        int enabled = 0;
        for (int category = 2; category <= 9; ++category)
            enabled += rules.HasHint(unplaced, category) ? 1 : 0;
        // Using the count keeps the compiler from discarding the queries.
        benchmark::DoNotOptimize(enabled);
    }
}

} // namespace

// Runs once for each of the arguments 0, 1 and 2, which are the indexes into kHands.
BENCHMARK(BM_PressPairs)->DenseRange(0, 2);
BENCHMARK(BM_PressTwoPairs)->DenseRange(0, 2);
BENCHMARK(BM_PressTriples)->DenseRange(0, 2);
BENCHMARK(BM_PressFour)->DenseRange(0, 2);
BENCHMARK(BM_PressFullHouse)->DenseRange(0, 2);
BENCHMARK(BM_PressStraight)->DenseRange(0, 2);
BENCHMARK(BM_PressFlush)->DenseRange(0, 2);
BENCHMARK(BM_PressGrandStraight)->DenseRange(0, 2);
BENCHMARK(BM_ButtonRefresh)->DenseRange(0, 2);

BENCHMARK_MAIN();
