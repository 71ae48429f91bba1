#include "Basic/NKTToolsEncrypt.h"

#include "Basic/EncryptKeys.h"

#include <cstdint>
#include <cstring>

// The state is kept unsigned so that its wrap-around is defined. Only its low 12 bits reach the
// output mask, so after the first byte the state is "previous scrambled byte + 2 * key" and the
// mask can be computed from that byte alone. Unscrambling then has no chain from byte to byte
// and runs as a vector loop; scrambling keeps the short byte-to-byte chain.

namespace {

inline unsigned char maskOf(uint32_t state) {
    return static_cast<unsigned char>(state ^ (state >> 4));
}

// out[i] = in[i] ^ mask(prev[i] + step). prev may overlap in (both are only read); out must
// not overlap either of them.
void unscrambleRun(const unsigned char* __restrict prev, const unsigned char* __restrict in,
                   unsigned char* __restrict out, size_t count, uint16_t step) {
    for (size_t i = 0; i < count; ++i) {
        const uint16_t s = static_cast<uint16_t>(prev[i] + step);
        out[i] = static_cast<unsigned char>(in[i] ^ static_cast<unsigned char>(s ^ (s >> 4)));
    }
}

bool overlaps(const unsigned char* a, const unsigned char* b, size_t length) {
    const auto pa = reinterpret_cast<uintptr_t>(a);
    const auto pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb ? pb - pa < length : pa - pb < length;
}

} // namespace

NKTToolsEncrypt::NKTToolsEncrypt()
    : keyA_(keys::kDefaultPair.key), keyB_(keys::kDefaultPair.key), seed_(keys::kDefaultPair.seed) {
}

NKTToolsEncrypt::~NKTToolsEncrypt() = default;

void NKTToolsEncrypt::SetNewEncryptKey(int seed, int key, int /*ignored*/) {
    seed_ = seed;
    keyA_ = key;
    keyB_ = key;
}

int NKTToolsEncrypt::EncryptUp(const unsigned char* source, unsigned char* destination,
                               unsigned long length) const {
    if (source == nullptr || destination == nullptr || length == 0) {
        return 0;
    }
    if (source != destination && overlaps(source, destination, length)) {
        std::memmove(destination, source, length);
        source = destination;
    }
    const uint32_t step = static_cast<uint32_t>(keyA_) + static_cast<uint32_t>(keyB_);
    const uint32_t low = step & 0xFFFu;
    // The chain from one output byte to the next is the only cost: add, then shift and xor in
    // parallel, xor, mask.
    uint32_t out = (source[0] ^ maskOf(static_cast<uint32_t>(seed_))) & 0xFFu;
    destination[0] = static_cast<unsigned char>(out);
    for (unsigned long i = 1; i < length; ++i) {
        const uint32_t s = out + low;
        out = ((source[i] ^ s) ^ (s >> 4)) & 0xFFu;
        destination[i] = static_cast<unsigned char>(out);
    }
    return 1;
}

int NKTToolsEncrypt::DecryptUp(const unsigned char* source, unsigned char* destination,
                               unsigned long length) const {
    if (source == nullptr || destination == nullptr || length == 0) {
        return 0;
    }
    const uint32_t step = static_cast<uint32_t>(keyA_) + static_cast<uint32_t>(keyB_);
    const auto low = static_cast<uint16_t>(step & 0xFFFu);
    const unsigned char first = maskOf(static_cast<uint32_t>(seed_));
    if (source != destination) {
        if (!overlaps(source, destination, length)) {
            destination[0] = static_cast<unsigned char>(source[0] ^ first);
            unscrambleRun(source, source + 1, destination + 1, length - 1, low);
            return 1;
        }
        std::memmove(destination, source, length);
    }
    // In place: each byte needs the scrambled byte before it, so the run works from a copy of
    // a block plus the byte in front of it.
    unsigned char* buffer = destination;
    constexpr size_t kBlock = 4096;
    unsigned char scratch[kBlock + 1];
    unsigned char carry = buffer[0];
    buffer[0] = static_cast<unsigned char>(buffer[0] ^ first);
    for (size_t at = 1; at < length;) {
        const size_t count = length - at < kBlock ? length - at : kBlock;
        scratch[0] = carry;
        std::memcpy(scratch + 1, buffer + at, count);
        carry = scratch[count];
        unscrambleRun(scratch, scratch + 1, buffer + at, count, low);
        at += count;
    }
    return 1;
}

namespace tool {
namespace {

// A negative int length would become a huge unsigned one: refuse it with the null cases.
int inPlace(unsigned char* buffer, int length, const EncryptData* pair, bool scramble) {
    if (pair == nullptr || buffer == nullptr || length <= 0) {
        return 0;
    }
    NKTToolsEncrypt scrambler;
    scrambler.SetNewEncryptKey(pair->seed, pair->key, 0);
    const auto count = static_cast<unsigned long>(length);
    if (scramble) {
        scrambler.EncryptUp(buffer, buffer, count);
    } else {
        scrambler.DecryptUp(buffer, buffer, count);
    }
    return 1;
}

} // namespace

int aEncryptChar(unsigned char* buffer, int length, EncryptData* pair) {
    return inPlace(buffer, length, pair, true);
}

int aDecryptChar(unsigned char* buffer, int length, EncryptData* pair) {
    return inPlace(buffer, length, pair, false);
}

} // namespace tool
