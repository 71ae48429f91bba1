// Speed of the rules engine: row classification and comparison, and every hint builder and
// special-hand test on thirteen-card hands, typical (seeded random deals) and worst case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

namespace {

using Row = std::vector<POKER>;

// Reads cards separated by spaces, point first and suit letter last, so two-digit points work:
// "10S" splits into "10" and 'S', giving point 10 and suit 4. Point text other than A, K, Q, J has
// to be a number, or stoi throws.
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
        // The place in the string plus one is the suit: D is 1, C is 2, H is 3 and S is 4.
        const int suit = std::string("DCHS").find(w.back()) + 1;
        out.push_back(POKER(static_cast<int8_t>(suit), static_cast<int8_t>(point)));
    }
    return out;
}

// Deals count hands, each the first size cards of a freshly shuffled 52-card deck. Cards within a
// hand are distinct, but separate hands may share cards. A fixed seed gives the same hands on each
// run with the same standard library; size must not exceed 52.
std::vector<Row> deals(size_t count, size_t size, unsigned seed) {
    Row deck;
    for (int s = 1; s <= 4; ++s) {
        for (int p = 2; p <= 14; ++p) {
            deck.push_back(POKER(static_cast<int8_t>(s), static_cast<int8_t>(p)));
        }
    }
    std::mt19937 rng(seed);
    std::vector<Row> out;
    for (size_t i = 0; i < count; ++i) {
        // The shuffle carries on from the previous order; the deck never needs rebuilding, as it
        // still holds every card once.
        std::shuffle(deck.begin(), deck.end(), rng);
        out.emplace_back(deck.begin(), deck.begin() + static_cast<long>(size));
    }
    return out;
}

void BM_CheckSuitPatterns5(benchmark::State& state) {
    CLogic_ShiSanZhang rules;
    const std::vector<Row> rows = deals(4096, 5, 1);
    Row row, out;
    // Room for eight cards up front keeps the growth of a short result out of the measurement.
    out.reserve(8);
    size_t i = 0;
    for (auto _ : state) {
        // The mask works because 4096 is a power of two: after 4095 the index returns to 0.
        // Assigning into the same vector reuses its memory, so the timed copy stays cheap and the
        // dealt row stays intact.
        row = rows[i++ & 4095];
        benchmark::DoNotOptimize(rules.CheckSuitPatterns(row, out));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CheckSuitPatterns5);

void BM_PokerCmp(benchmark::State& state) {
    CLogic_ShiSanZhang rules;
    // The first hand has five or three cards, as the registered argument says; the second always
    // has five. The two come from separate decks, so both may hold the same card.
    const size_t front = static_cast<size_t>(state.range(0));
    const std::vector<Row> as = deals(4096, front, 2), bs = deals(4096, 5, 3);
    Row a, b;
    int8_t type = 0;
    size_t i = 0;
    for (auto _ : state) {
        a = as[i & 4095];
        // Only this line advances the index, so both hands come from the same position.
        b = bs[i++ & 4095];
        benchmark::DoNotOptimize(rules.PokerCmp(a, b, type));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PokerCmp)->Arg(5)->Arg(3);

// Hands that make each builder or test work hardest.
const char* kQuads = "KS KH KD KC QS QH QD QC JS JH JD JC 2S";
// Five neighbouring points with 3, 3, 3, 2 and 2 cards: 3 * 3 * 3 * 2 * 2 = 108.
const char* kRuns = "KS KH KD QS QH QD JS JH JD 10S 10H 9S 9H";    // 108 straights
// Any five of the thirteen cards form a flush: 13 choose 5 = 1,287.
const char* kOneSuit = "2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS";  // 1,287 flushes
const char* kThreeRuns = "2S 3S 4S 5S 6S 2H 3H 4H 5H 6H QD KD AD"; // the cut is found last
// The 9 has neither an 8 nor a 10 beside it, so no run can take it in and a full cut is
// impossible.
const char* kNearRuns = "2S 2H 3D 3C 4S 4H 5D 5C 6S 6H 7D 7C 9S";  // many runs, no cut
// A point no deal holds (bad input) disables the quick histogram answer.
const char* kOddRuns = "2S 2H 3D 3C 4S 4H 5D 5C 6S 6H 7D 7C 0S";
// The kRuns hand with its last 9 replaced by the point 0.
const char* kOddRuns2 = "KS KH KD QS QH QD JS JH JD 10S 10H 9S 0S";

using Op = std::function<void(CLogic_ShiSanZhang&, const Row&)>;

// One rules object serves the whole run. The modulo lets the same loop handle 1,024 random hands
// or a single worst case, but the list must not be empty. Operations get the stored hand itself,
// so one that changes cards has to work on a copy.
void runOnHands(benchmark::State& state, const Op& op, const std::vector<Row>& hands) {
    CLogic_ShiSanZhang rules;
    size_t i = 0;
    for (auto _ : state) {
        op(rules, hands[i++ % hands.size()]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Registers one benchmark on random hands and one for each worst hand, with the hand's text in the
// name so that results can be told apart.
void registerOp(const std::string& name, const Op& op, const std::vector<const char*>& worst) {
    const std::vector<Row> typical = deals(1024, 13, 4);
    // The lambda captures by value because it runs from main, long after this function's locals
    // are gone.
    benchmark::RegisterBenchmark((name + "/typical").c_str(),
                                 [=](benchmark::State& s) { runOnHands(s, op, typical); });
    for (const char* hand : worst) {
        const std::vector<Row> one = {parse(hand)};
        benchmark::RegisterBenchmark((name + "/" + hand).c_str(),
                                     [=](benchmark::State& s) { runOnHands(s, op, one); });
    }
}

// Wraps the builders that share one signature, with T as the result type. Each call fills a new
// vector and passes the hand by value, so allocation and copying are part of the figure.
template <class T>
Op builder(int (CLogic_ShiSanZhang::*f)(Row, std::vector<T>&) const) {
    return [f](CLogic_ShiSanZhang& r, const Row& h) {
        std::vector<T> out;
        (r.*f)(h, out);
        benchmark::DoNotOptimize(out.data());
    };
}

// The initialiser runs before main, so all of these benchmarks are registered by the time
// BENCHMARK_MAIN looks for them. The value itself only gives the lambda something to initialise.
const int registered = [] {
    // The extra third argument does not fit builder's signature, hence the lambda of its own.
    registerOp("GetPairData",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   std::vector<PairsData> out;
                   r.GetPairData(h, out, true);
                   benchmark::DoNotOptimize(out.data());
               },
               {kQuads});
    registerOp("GetTPairData", builder<TPairsData>(&CLogic_ShiSanZhang::GetTPairData), {kQuads});
    registerOp("GetTripData", builder<TriplesData>(&CLogic_ShiSanZhang::GetTripData), {kQuads});
    registerOp("GetFourData", builder<FourData>(&CLogic_ShiSanZhang::GetFourData), {kQuads});
    registerOp("GetStraightData", builder<StraightData>(&CLogic_ShiSanZhang::GetStraightData),
               {kRuns, kOneSuit});
    registerOp("GetFlushData", builder<StraightData>(&CLogic_ShiSanZhang::GetFlushData),
               {kOneSuit});
    registerOp("GetGrandStraightData",
               builder<StraightData>(&CLogic_ShiSanZhang::GetGrandStraightData), {kOneSuit});
    registerOp("GetSingleData", builder<SinglesData>(&CLogic_ShiSanZhang::GetSingleData),
               {kOneSuit});
    registerOp("IsSanTongHua",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   // A copy per call keeps the stored hand unchanged for the next iteration; its
                   // cost is included in the time.
                   Row copy = h;
                   benchmark::DoNotOptimize(r.IsSanTongHua(copy));
               },
               {kOneSuit});
    registerOp("IsSanShunZi",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   Row out;
                   benchmark::DoNotOptimize(r.IsSanShunZi(h, out));
               },
               {kThreeRuns, kNearRuns, kOneSuit, kOddRuns, kOddRuns2});
    registerOp("IsRemainPokerSunZi",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   // Only the first ten cards are used. In both listed hands these are two runs
                   // from 2 to 6, so a split into two straights exists.
                   Row ten(h.begin(), h.begin() + 10), out;
                   benchmark::DoNotOptimize(r.IsRemainPokerSunZi(ten, out));
               },
               {kNearRuns, kThreeRuns});
    // The listed hand holds the six pairs from 2 to 7 and a single 9.
    registerOp("IsLiuDuiBan",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   Row copy = h;
                   benchmark::DoNotOptimize(r.IsLiuDuiBan(copy));
               },
               {kNearRuns});
    // The listed hand has each of the thirteen points exactly once.
    registerOp(
        "IsYiTiaoLong",
        [](CLogic_ShiSanZhang& r, const Row& h) { benchmark::DoNotOptimize(r.IsYiTiaoLong(h)); },
        {kOneSuit});
    registerOp(
        "IsZunQinglong",
        [](CLogic_ShiSanZhang& r, const Row& h) { benchmark::DoNotOptimize(r.IsZunQinglong(h)); },
        {kOneSuit});
    registerOp("CheckSpecialSuitPatterns",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   Row copy = h;
                   benchmark::DoNotOptimize(r.CheckSpecialSuitPatterns(copy));
               },
               {kThreeRuns, kNearRuns});
    registerOp("sortSpecialPoker/2",
               [](CLogic_ShiSanZhang& r, const Row& h) {
                   // The sort works on its argument in place, so each iteration needs a new copy
                   // that is still in its original order.
                   Row copy = h;
                   r.sortSpecialPoker(copy, 2);
                   benchmark::DoNotOptimize(copy.data());
               },
               {kThreeRuns});
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
