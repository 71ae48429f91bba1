// Throughput of the byte scrambler beside memcpy of the same buffer, and of the record text on a
// typical packet body.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTToolsEncrypt.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// 1 MiB, shared by the copy and scrambler runs so that their bytes per second can be compared
// directly.
constexpr size_t kSize = 1 << 20;

// Fills the buffer from a linear congruential generator with a fixed start, so every run works on
// the same bytes. The byte is taken from bits 16 to 23 because the lowest bits of such a generator
// repeat after very few steps.
std::vector<unsigned char> sample() {
    std::vector<unsigned char> b(kSize);
    uint32_t x = 12345;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<unsigned char>(x >> 16);
    }
    return b;
}

NKTToolsEncrypt packetScrambler() {
    NKTToolsEncrypt e;
    e.SetNewEncryptKey(keys::kPacketKeyDefault.seed, keys::kPacketKeyDefault.key, 0);
    return e;
}

void BM_Memcpy(benchmark::State& state) {
    const auto in = sample();
    std::vector<unsigned char> out(kSize);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kSize);
        // Together with the clobber below, this makes the compiler treat the copied bytes as read,
        // so it can't drop the memcpy.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Memcpy);

void BM_Scramble(benchmark::State& state) {
    const auto in = sample();
    std::vector<unsigned char> out(kSize);
    const NKTToolsEncrypt e = packetScrambler();
    for (auto _ : state) {
        e.EncryptUp(in.data(), out.data(), kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Scramble);

// The input is the plain sample, not the output of EncryptUp. The result is not compared with
// anything; this run measures time alone.
void BM_Unscramble(benchmark::State& state) {
    const auto in = sample();
    std::vector<unsigned char> out(kSize);
    const NKTToolsEncrypt e = packetScrambler();
    for (auto _ : state) {
        e.DecryptUp(in.data(), out.data(), kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Unscramble);

// In place, as the packet coder and the script reader use it.
void BM_UnscrambleInPlace(benchmark::State& state) {
    // The buffer is not refilled between passes, so each pass decodes what the previous one left
    // behind.
    auto buffer = sample();
    const NKTToolsEncrypt e = packetScrambler();
    for (auto _ : state) {
        e.DecryptUp(buffer.data(), buffer.data(), kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_UnscrambleInPlace);

// The byte-by-byte form with the state carried through every byte, for comparison.
void BM_UnscrambleByteSerial(benchmark::State& state) {
    const auto in = sample();
    std::vector<unsigned char> out(kSize);
    const uint32_t seed = static_cast<uint32_t>(keys::kPacketKeyDefault.seed);
    const uint32_t key = static_cast<uint32_t>(keys::kPacketKeyDefault.key);
    for (auto _ : state) {
        uint32_t s = seed;
        for (size_t i = 0; i < kSize; ++i) {
            // The mask is the low byte of s ^ (s >> 4). With s = 0x50 it is 0x50 ^ 0x05 = 0x55,
            // and an input byte of 0x41 becomes 0x14.
            out[i] = static_cast<unsigned char>(in[i] ^ static_cast<unsigned char>(s ^ (s >> 4)));
            // The next state comes from the input byte, not the decoded one. It is read after
            // out[i] is written, so this loop needs two separate buffers.
            s = in[i] + key + key;
            // Forces the state to exist after every byte, which keeps the compiler from handling
            // several bytes at once.
            benchmark::DoNotOptimize(s);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_UnscrambleByteSerial);

// A deal packet: thirteen cards, the special-hand type and the round number.
std::unique_ptr<LevelManage> dealBody() {
    auto m = std::make_unique<LevelManage>();
    // Points run from 2 to 14 and suits cycle through 1 to 4; card 5, for example, gets point 7
    // and suit 2. With the two groups added below, this gives the 15 groups named in the labels.
    for (int i = 0; i < 13; ++i) {
        auto* card = new Levels;
        card->insert("PokerPoint", 2 + i);
        card->insert("PokerSuit", 1 + i % 4);
        m->insert("PokerInfo_" + std::to_string(i), card);
    }
    auto* special = new Levels;
    special->insert("SpecialType", 0);
    m->insert("PokSpecialType", special);
    auto* round = new Levels;
    round->insert("RoundIndex", 3);
    m->insert("GameRoundNum", round);
    return m;
}

void BM_RecordTextWrite(benchmark::State& state) {
    const auto body = dealBody();
    for (auto _ : state) {
        int length = 0;
        // The caller owns the returned array. It is freed inside the loop, so allocating and
        // freeing the text are part of the measured time.
        std::unique_ptr<char[]> text(body->getBuffer(length, 140, BUFFER_TEXT));
        benchmark::DoNotOptimize(text.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel("items = packet bodies (15 groups)");
}
BENCHMARK(BM_RecordTextWrite);

void BM_RecordTextRead(benchmark::State& state) {
    int length = 0;
    // The text is made once, before timing starts, and outlives the temporary body it was written
    // from.
    std::unique_ptr<char[]> text(dealBody()->getBuffer(length, 0, BUFFER_TEXT));
    for (auto _ : state) {
        // A new body for each pass means parsing starts from an empty table; destroying it is
        // timed too.
        LevelManage body;
        const bool ok = body.setBuffer(text.get(), true, BUFFER_TEXT);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel("items = packet bodies (15 groups)");
}
BENCHMARK(BM_RecordTextRead);

} // namespace

BENCHMARK_MAIN();
