/*
 * Pins the scrambling of byte buffers, where each byte is XORed with a mask taken from a running
 * state, and the scrambled byte plus twice the key becomes the next state. A slow byte-by-byte
 * form serves as the oracle for NKTToolsEncrypt and for the two functions in tool that take a key
 * pair. The last test checks that the file and packet keys follow the settings.
 */
#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The byte-serial definition, kept as the oracle for the fast loops.
Bytes reference(const Bytes& in, int seed, int key, bool scramble) {
    Bytes out(in.size());
    // Unsigned, so that a negative seed and a key doubled past the int range wrap in a defined
    // way.
    uint32_t state = static_cast<uint32_t>(seed);
    for (size_t i = 0; i < in.size(); ++i) {
        const auto mask = static_cast<unsigned char>(state ^ (state >> 4));
        out[i] = static_cast<unsigned char>(in[i] ^ mask);
        // The scrambled byte is fed back in both directions: it is the output when scrambling and
        // the input when unscrambling, so both runs go through the same states.
        const unsigned char feedback = scramble ? out[i] : in[i];
        state = feedback + static_cast<uint32_t>(key) + static_cast<uint32_t>(key);
    }
    return out;
}

Bytes randomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(size);
    for (auto& c : b) {
        c = static_cast<unsigned char>(gen());
    }
    return b;
}

NKTToolsEncrypt withPair(int seed, int key) {
    NKTToolsEncrypt e;
    // The oracle knows only seed and key, so the comparisons also show that the third number does
    // not affect the result.
    e.SetNewEncryptKey(seed, key, 12345);
    return e;
}

TEST(Scrambler, KnownAnswers) {
    struct Case {
        int seed, key;
        Bytes clear, scrambled;
    };
    // The first case by hand: state 0x12 gives the mask 0x12 ^ 0x01 = 0x13, so 0x00 becomes 0x13;
    // the next state is 0x13 + 2 * 0x01 = 0x15 with the mask 0x14. In the second case the state
    // 0x100 reaches the mask only through the shift, as 0x10.
    const Case cases[] = {
        {0x12, 0x01, {0x00, 0x00}, {0x13, 0x14}},
        {0x100, 0x80, {'A', 'B'}, {0x51, 0x06}},
        {-1, -1, {0x5A, 0x5A}, {0x5A, 0x07}},
    };
    for (const Case& c : cases) {
        const NKTToolsEncrypt e = withPair(c.seed, c.key);
        Bytes out(c.clear.size());
        ASSERT_EQ(1, e.EncryptUp(c.clear.data(), out.data(), out.size()));
        EXPECT_EQ(c.scrambled, out) << c.seed;
        ASSERT_EQ(1, e.DecryptUp(c.scrambled.data(), out.data(), out.size()));
        EXPECT_EQ(c.clear, out) << c.seed;
    }
}

TEST(Scrambler, MatchesTheByteSerialFormInAndOutOfPlace) {
    const int pairs[][2] = {{0, 0},
                            {keys::kFileKeyDefault.seed, keys::kFileKeyDefault.key},
                            {keys::kPacketKeyDefault.seed, keys::kPacketKeyDefault.key},
                            {INT_MIN, INT_MAX},
                            {INT_MAX, INT_MIN},
                            {-7, 1234567}};
    // The sizes sit on and beside 16 and 4096, where a loop working in blocks of such sizes would
    // switch to its remainder.
    const size_t sizes[] = {1, 2, 3, 15, 16, 17, 255, 4095, 4096, 4097, 4098, 8193, 20000};
    unsigned gen = 1;
    for (const auto& pair : pairs) {
        const NKTToolsEncrypt e = withPair(pair[0], pair[1]);
        for (size_t size : sizes) {
            const Bytes clear = randomBytes(size, gen++);
            const Bytes want = reference(clear, pair[0], pair[1], true);
            Bytes out(size);
            e.EncryptUp(clear.data(), out.data(), size);
            ASSERT_EQ(want, out) << size;
            Bytes inPlace = clear;
            e.EncryptUp(inPlace.data(), inPlace.data(), size);
            ASSERT_EQ(want, inPlace) << size;

            ASSERT_EQ(reference(want, pair[0], pair[1], false), clear);
            e.DecryptUp(want.data(), out.data(), size);
            ASSERT_EQ(clear, out) << size;
            e.DecryptUp(inPlace.data(), inPlace.data(), size);
            ASSERT_EQ(clear, inPlace) << size;
        }
    }
}

TEST(Scrambler, OverlappingBuffersWorkLikeACopyFirst) {
    const NKTToolsEncrypt e = withPair(99, 7);
    const Bytes clear = randomBytes(5000, 3);
    // Shifted by 3, an output byte lands on a source byte that has not been read yet, so a plain
    // forward loop would scramble its own output; at -3 the writes trail behind the reads.
    for (int shift : {-3, 3}) {
        Bytes buffer(6000, 0);
        std::copy(clear.begin(), clear.end(), buffer.begin() + 100);
        unsigned char* src = buffer.data() + 100;
        e.EncryptUp(src, src + shift, clear.size());
        EXPECT_EQ(reference(clear, 99, 7, true), Bytes(src + shift, src + shift + clear.size()));
        // The scrambling above overwrote part of the source, so it is filled in again.
        std::copy(clear.begin(), clear.end(), buffer.begin() + 100);
        e.DecryptUp(src, src + shift, clear.size());
        EXPECT_EQ(reference(clear, 99, 7, false), Bytes(src + shift, src + shift + clear.size()));
    }
}

TEST(Scrambler, StructuralProperties) {
    const Bytes clear = randomBytes(64, 9);
    Bytes a(64), b(64);
    // Only the low 12 bits of the state matter: the seed above bit 11, the key above bit 10.
    withPair(0x123, 77).EncryptUp(clear.data(), a.data(), 64);
    // 0x7000 sets bits 12 to 14 of the seed, and 2048 doubled adds 4096, which is bit 12 of the
    // state. The mask is the low byte of state ^ (state >> 4) and reads bits 0 to 11 only.
    withPair(0x123 + 0x7000, 77).EncryptUp(clear.data(), b.data(), 64);
    EXPECT_EQ(a, b);
    withPair(0x123, 77 + 2048).EncryptUp(clear.data(), b.data(), 64);
    EXPECT_EQ(a, b);

    // A damaged scrambled byte spoils itself and the next one only.
    Bytes damaged = a;
    // Byte 21 takes its mask from scrambled byte 20; byte 22 takes it from byte 21, which is
    // intact. A change of 0x40 in the state always flips bit 2 of the mask, so byte 21 cannot come
    // out right by chance.
    damaged[20] ^= 0x40;
    Bytes back(64);
    withPair(0x123, 77).DecryptUp(damaged.data(), back.data(), 64);
    for (size_t i = 0; i < 64; ++i) {
        if (i == 20 || i == 21) {
            EXPECT_NE(clear[i], back[i]) << i;
        } else {
            EXPECT_EQ(clear[i], back[i]) << i;
        }
    }

    // Every call starts from the seed.
    Bytes halves = clear;
    const NKTToolsEncrypt e = withPair(0x123, 77);
    e.EncryptUp(halves.data(), halves.data(), 32);
    e.EncryptUp(halves.data() + 32, halves.data() + 32, 32);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 32), Bytes(halves.begin(), halves.begin() + 32));
    // The second call begins with the seed again instead of the state left by byte 31, so its half
    // differs: a text must be unscrambled in the same pieces in which it was scrambled.
    EXPECT_NE(a, halves);

    // Scrambling twice is not unscrambling.
    Bytes twice = a;
    e.EncryptUp(twice.data(), twice.data(), 64);
    EXPECT_NE(clear, twice);
}

TEST(Scrambler, DegenerateCallsTouchNothing) {
    const NKTToolsEncrypt e = withPair(5, 6);
    Bytes buffer = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes before = buffer;
    EXPECT_EQ(0, e.EncryptUp(nullptr, buffer.data(), 4));
    EXPECT_EQ(0, e.EncryptUp(buffer.data(), nullptr, 4));
    EXPECT_EQ(0, e.EncryptUp(buffer.data(), buffer.data(), 0));
    EXPECT_EQ(0, e.DecryptUp(nullptr, buffer.data(), 4));
    EXPECT_EQ(0, e.DecryptUp(buffer.data(), buffer.data(), 0));

    tool::EncryptData pair{5, 6};
    // Guard bytes around the middle four show that nothing outside the length is touched.
    unsigned char* middle = buffer.data() + 2;
    // These lengths are signed; a negative one taken as an unsigned size would run far past the
    // buffer.
    EXPECT_EQ(0, tool::aEncryptChar(middle, 0, &pair));
    EXPECT_EQ(0, tool::aEncryptChar(middle, -1, &pair));
    EXPECT_EQ(0, tool::aEncryptChar(middle, INT_MIN, &pair));
    EXPECT_EQ(0, tool::aDecryptChar(middle, -4, &pair));
    EXPECT_EQ(0, tool::aEncryptChar(middle, 4, nullptr));
    EXPECT_EQ(0, tool::aDecryptChar(nullptr, 4, &pair));
    EXPECT_EQ(before, buffer);

    EXPECT_EQ(1, tool::aEncryptChar(middle, 4, &pair));
    EXPECT_EQ(Bytes(before.begin(), before.begin() + 2), Bytes(buffer.begin(), buffer.begin() + 2));
    EXPECT_EQ(Bytes(before.begin() + 6, before.end()), Bytes(buffer.begin() + 6, buffer.end()));
    EXPECT_EQ(reference(Bytes(before.begin() + 2, before.begin() + 6), 5, 6, true),
              Bytes(buffer.begin() + 2, buffer.begin() + 6));
    EXPECT_EQ(1, tool::aDecryptChar(middle, 4, &pair));
    EXPECT_EQ(before, buffer);
}

} // namespace

#include "hostkit/files/Settings.h"
#include "support/TestFolder.h"

namespace {

TEST(ScramblerKeys, FileAndPacketKeysComeFromTheSettingsWithBuiltInDefaults) {
    hktest::TestFolder folder;
    EXPECT_EQ(keys::kFileKeyDefault.seed, keys::fileKey().seed);
    EXPECT_EQ(keys::kFileKeyDefault.key, keys::fileKey().key);
    EXPECT_EQ(keys::kPacketKeyDefault.seed, keys::packetKey().seed);
    EXPECT_EQ(keys::kPacketKeyDefault.key, keys::packetKey().key);

    auto& settings = hostkit::Settings::get();
    settings.setInt(keys::kFileKeySeedSetting, 1);
    settings.setInt(keys::kFileKeyKeySetting, 2);
    settings.setInt(keys::kPacketKeySeedSetting, 3);
    settings.setInt(keys::kPacketKeyKeySetting, 4);
    // The getters see the new settings at once, so data scrambled under the former keys can no
    // longer be read with what they return now. Four different numbers would reveal a mixed-up
    // setting.
    EXPECT_EQ(1, keys::fileKey().seed);
    EXPECT_EQ(2, keys::fileKey().key);
    EXPECT_EQ(3, keys::packetKey().seed);
    EXPECT_EQ(4, keys::packetKey().key);
}

} // namespace
