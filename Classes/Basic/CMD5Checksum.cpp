/*
 * Computes MD5 over a message that may arrive in pieces. Update counts the bits and runs transform
 * on each full 64-byte block, keeping the tail in buffer_ for the next call. Final feeds the
 * padding and the length through Update itself, writes the state as text and resets the object.
 * Pieces must come in message order, and one object hashes one message at a time.
 */
#include "Basic/CMD5Checksum.h"

#include <cstring>

namespace {

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the shifts in kShift run
// from 4 to 23.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Picks bit by bit: y where x is 1, z where x is 0.
inline uint32_t fF(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
// The same choice with z as the selector: x where z is 1, y where it is 0.
inline uint32_t fG(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
inline uint32_t fH(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
inline uint32_t fI(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

CMD5Checksum::CMD5Checksum() {
    reset();
}

CMD5Checksum::~CMD5Checksum() = default;

void CMD5Checksum::reset() {
    std::memset(buffer_, 0, sizeof buffer_);
    count_[0] = count_[1] = 0;
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
}

void CMD5Checksum::transform(const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Builds the word low byte first whatever the host's byte order: bytes 01 02 00 00 give
        // 0x0201. The casts keep the shift by 24 out of signed int.
        x[i] = static_cast<uint32_t>(block[i * 4]) |
               (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state_[0];
    uint32_t b = state_[1];
    uint32_t c = state_[2];
    uint32_t d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f = 0;
        int g = 0;
        if (i < 16) {
            f = fF(b, c, d);
            g = i;
        } else if (i < 32) {
            f = fG(b, c, d);
            // Each group of 16 steps reads all 16 words once in its own order; here i = 16 takes
            // word 1 and i = 17 word 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = fH(b, c, d);
            g = (3 * i + 5) % 16;
        } else {
            f = fI(b, c, d);
            g = (7 * i) % 16;
        }
        // Computed before the rotation below, because it needs the old values of all four words.
        const uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the previous state, not replacing it, chains this block to those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void CMD5Checksum::Update(const unsigned char* data, unsigned long length) {
    if (data == nullptr || length == 0) {
        return;
    }
    size_t used = (count_[0] >> 3) & 0x3F;
    // Widened before the shift so that the top three bits of a 32-bit length are not lost.
    const auto bits = static_cast<uint64_t>(length) << 3;
    const uint32_t low = count_[0] + static_cast<uint32_t>(bits);
    // The low word is smaller than before only if it wrapped: 0xfffffff8 plus 8 bits gives 0 and
    // carries 1.
    count_[1] += static_cast<uint32_t>(bits >> 32) + (low < count_[0] ? 1 : 0);
    count_[0] = low;
    size_t at = 0;
    if (used != 0) {
        // Tops up a partial block first. With 60 bytes held and 10 arriving, 4 complete the block
        // and 6 end up in buffer_.
        const size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(buffer_ + used, data, take);
        at = take;
        used += take;
        if (used < 64) {
            return;
        }
        transform(buffer_);
    }
    for (; at + 64 <= length; at += 64) {
        transform(data + at);
    }
    // Fewer than 64 bytes are left, and buffer_ holds nothing still unhashed.
    std::memcpy(buffer_, data + at, length - at);
}

std::string CMD5Checksum::Final() {
    unsigned char lengthBytes[8];
    // Taken before the padding, because Update adds the padding to count_ as well.
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = static_cast<unsigned char>(count_[0] >> (8 * i));
        lengthBytes[i + 4] = static_cast<unsigned char>(count_[1] >> (8 * i));
    }
    const size_t used = (count_[0] >> 3) & 0x3F;
    // Brings the block to 56 bytes, leaving 8 for the length, with at least one padding byte: 55
    // used needs 1, 56 used needs 64, the full size of pad.
    const size_t padding = used < 56 ? 56 - used : 120 - used;
    unsigned char pad[64] = {0x80};
    Update(pad, padding);
    Update(lengthBytes, 8);
    unsigned char digest[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[i * 4 + j] = static_cast<unsigned char>(state_[i] >> (8 * j));
        }
    }
    reset();
    return digestText(digest);
}

std::string CMD5Checksum::GetMD5(const unsigned char* data, unsigned length) {
    CMD5Checksum md5;
    md5.Update(data, length);
    return md5.Final();
}

std::string CMD5Checksum::digestText(const unsigned char digest[16]) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(48);
    for (int i = 0; i < 16; ++i) {
        const unsigned b = digest[i];
        text += '0';
        if (b == 0) {
            text += '0';
        } else {
            // The high digit appears only when it is not 0: 0x0a becomes "00a" less its idle zero,
            // that is "0a", and 0x1f becomes "01f".
            if (b >= 16) {
                text += kHex[b >> 4];
            }
            text += kHex[b & 15];
        }
    }
    return text;
}
