/*
 * Pins down the exact results of the small helpers for digests, text cutting, checks on text,
 * formatting, locking and file access, odd results included, so that a change in any pinned case
 * shows up. Most text helpers run through tables of input and wanted output, while the mutex, file
 * and path tests are sequences in which later steps build on earlier ones. Tests that touch files
 * make a `TestFolder` first and take their paths from it.
 */
#include "Basic/CMD5Checksum.h"
#include "Basic/NKTFormat.h"
#include "Basic/NKTMutex.h"
#include "Basic/TextCut.h"
#include "Basic/VXTools.h"
#include "Basic/XFile.h"
#include "Basic/tool.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The digest text from the usual 32 hex digits: "00" for a zero byte, else "0" and the byte in
// hex without leading zeros.
std::string digestTextOf(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const unsigned b = static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16));
        char part[8];
        // The byte 0x0c becomes "0c" but 0xc1 becomes "0c1", so a byte takes two or three
        // characters and the text has no fixed length. The longest part, "0ff", fits the buffer
        // with its terminator.
        std::snprintf(part, sizeof part, b == 0 ? "00" : "0%x", b);
        text += part;
    }
    return text;
}

struct Md5Case {
    std::string message;
    std::string hex;
};

// The last two messages, 62 and 80 bytes long, need a second 64-byte block: the first only for its
// padding and length, the other for its data as well.
const Md5Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(Md5, Rfc1321VectorsInTheDigestText) {
    // Spelled out by hand so that the text form is checked once without `digestTextOf`, which
    // could share a mistake with the code under test. Thirteen bytes give three characters and
    // three give two, 45 in all.
    EXPECT_EQ("0d401d08c0d908f000b2040e9080090980ec0f804207e",
              CMD5Checksum::GetMD5(bytesOf(""), 0));
    for (const Md5Case& c : kRfc1321) {
        EXPECT_EQ(digestTextOf(c.hex),
                  CMD5Checksum::GetMD5(bytesOf(c.message), static_cast<unsigned>(c.message.size())))
            << c.message;
    }
    const unsigned char zero[16] = {};
    EXPECT_EQ(std::string(32, '0'), CMD5Checksum::digestText(zero));
    unsigned char high[16];
    std::fill(high, high + 16, 0xff);
    // 0xff is written as "0ff", so sixteen bytes give 16 * 3 = 48 characters.
    EXPECT_EQ(48u, CMD5Checksum::digestText(high).size());
}

TEST(Md5, SplitFeedingEqualsOneCall) {
    std::string message;
    for (int i = 0; i < 300; ++i) {
        message += static_cast<char>(i * 7);
    }
    // MD5 adds one marker byte and an eight-byte length, so 55 bytes still fit one 64-byte block
    // (55 + 1 + 8) and 56 spill into a second. The other sizes sit at or around block ends, or
    // span several blocks.
    for (size_t total : {55u, 56u, 63u, 64u, 65u, 128u, 300u}) {
        const std::string part = message.substr(0, total);
        const std::string whole = CMD5Checksum::GetMD5(bytesOf(part), static_cast<unsigned>(total));
        for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u}) {
            CMD5Checksum md5;
            for (size_t at = 0; at < total; at += split) {
                // The last piece may be shorter: 300 bytes in steps of 65 end with a piece of 40.
                md5.Update(bytesOf(part) + at, std::min(split, total - at));
            }
            EXPECT_EQ(whole, md5.Final()) << total << "/" << split;
        }
    }
    CMD5Checksum reused;
    reused.Update(bytesOf("abc"), 3);
    reused.Final();
    // `Final` also resets the object, so a second call with nothing fed in between gives the
    // digest of the empty message, not that of "abc" again.
    EXPECT_EQ(digestTextOf("d41d8cd98f00b204e9800998ecf8427e"), reused.Final());
}

TEST(TextCut, MidTable) {
    struct Case {
        std::string got, want;
    };
    // A count of 0 means up to the end, while a negative start or count gives an empty text. This
    // fits the first marker row, where "[]" has nothing between its markers and yet yields "]".
    // The flag decides whether the opening marker is left out, and a '\0', empty or null marker
    // leaves that side open. Markers in the wrong order do not always give an empty text, as the
    // rows with the closing one first show.
    const Case cases[] = {
        {mid("abc", 1, 0), "bc"},
        {mid("abc", 5, 1), ""},
        {mid("abc", 3, 0), ""},
        {mid("abc", 0, -1), ""},
        {mid("abc", -1, 2), ""},
        {mid("abc", 1, 99), "bc"},
        {mid("abc", 0, 2), "ab"},
        {mid2("abc", 1, 1), "b"},
        {mid("[]", '[', ']', true), "]"},
        {mid("[ab]", '[', ']', true), "ab"},
        {mid("[ab]", '[', ']', false), "[ab"},
        {mid("ab]", '[', ']', true), ""},
        {mid("[ab", '[', ']', true), ""},
        {mid("]a[b", '[', ']', true), "b"},
        {mid("x]y[z", '[', ']', true), ""},
        {mid("abc]", '\0', ']', false), "abc"},
        {mid("a[bc", '[', '\0', true), "bc"},
        {mid("[", '[', '[', true), ""},
        {mid("[^m=x^]", "[^", "^]", true), "m=x"},
        {mid("[^m=x^]", "[^", "^]", false), "[^m=x"},
        {mid("^]ab[^cd", "[^", "^]", true), "cd"},
        {mid("xx^]ab[^cdefgh", "[^", "^]", true), "cd"},
        {mid("[^abc", "[^", "^]", true), ""},
        {mid("[^", "[^", "^]", true), ""},
        {mid("a^]", "", "^]", false), "a"},
        {mid("abc", nullptr, nullptr, false), "abc"},
        {remove("a;b;;c", ';'), "abc"},
        {remove("", ';'), ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].want, cases[i].got) << i;
    }
}

TEST(TextCut, JumpString) {
    struct Case {
        std::string text;
        char separator;
        std::string token, rest;
    };
    // Only the first separator counts, so "k=v=w" splits into "k" and "v=w". A separator at the
    // very start does not split: ",b" comes back whole and leaves nothing.
    const Case cases[] = {
        {"a,b", ',', "a", "b"},  {",b", ',', ",b", ""},      {"ab", ',', "ab", ""},
        {"", ',', "", ""},       {"a,", ',', "a", ""},       {"a,,b", ',', "a", ",b"},
        {"a\0b", '\0', "a", ""}, {"k=v=w", '=', "k", "v=w"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The call returns the token and shortens `text` in place to the rest, which is why each
        // case works on a copy.
        EXPECT_EQ(c.token, jumpString(text, c.separator)) << c.text;
        EXPECT_EQ(c.rest, text) << c.text;
    }
}

TEST(Tool, DisplayNames) {
    const std::string two = "\xC3\xA9"; // é
    const std::string three = "\xE4\xB8\x80";
    const std::string four = "\xF0\x9F\x98\x80";
    struct Case {
        std::string name, want;
    };
    // The name is first cut at a '#', unless that is its first character, and then limited to six
    // characters, with "..." added when more follow. Characters are counted as UTF-8 sequences,
    // not bytes: six of three bytes each stay whole at 18 bytes. The split literals stop the hex
    // escape from swallowing the letters "abc", which are hex digits too.
    const Case cases[] = {
        {"abcdef#3", "abcdef"},
        {"abcdefg", "abcdef..."},
        {"abcdef", "abcdef"},
        {"", ""},
        {"#abc", "#abc"},
        {"ab#cdefghij", "ab"},
        {two + two + two + two + two + two + two, two + two + two + two + two + two + "..."},
        {three + three + three + three + three + three,
         three + three + three + three + three + three},
        {four + "abcdef", four + "abcde..."},
        {"\x80\x80"
         "abc",
         "\x80\x80"
         "abc"},
        {"abc\xE4", "abc\xE4"},          // a cut sequence at the end
        {"abcdef\xF0\x9F", "abcdef..."}, // a seventh, truncated character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, tool::getReallyString(c.name)) << c.name;
    }
}

TEST(Tool, FlagTextsAndValidators) {
    EXPECT_FALSE(tool::sFalseTofalse("false"));
    // The comparison is exact: of these texts only the lower-case "false" gives false, and even an
    // empty one gives true.
    EXPECT_TRUE(tool::sFalseTofalse("False"));
    EXPECT_TRUE(tool::sFalseTofalse(""));
    EXPECT_TRUE(tool::sFalseTofalse("true"));

    EXPECT_TRUE(VX::Tools::verifyNumber(""));
    EXPECT_TRUE(VX::Tools::verifyNumber("123456"));
    EXPECT_FALSE(VX::Tools::verifyNumber("12a"));
    EXPECT_FALSE(VX::Tools::verifyNumber("-1"));
    EXPECT_TRUE(VX::Tools::verifyNumberAndEnglish("ab12"));
    // Unlike `verifyNumber`, this check turns down an empty text.
    EXPECT_FALSE(VX::Tools::verifyNumberAndEnglish(""));
    EXPECT_FALSE(VX::Tools::verifyNumberAndEnglish("a b"));
    EXPECT_TRUE(VX::Tools::verifyEmailAddress("a.b-c@mail.com"));
    EXPECT_TRUE(VX::Tools::verifyEmailAddress("x@abc.com.cn"));
    EXPECT_FALSE(VX::Tools::verifyEmailAddress("x@abc"));
    EXPECT_FALSE(VX::Tools::verifyChinese("abc"));
    VX::Tools::verifyChinese("\xE4\xB8\x80"); // must not throw, whatever it answers
    EXPECT_TRUE(VX::Tools::verifyPhone("anything"));
    // Only '+' and '/' are replaced here; the '=' stays as it is, and nothing gets base64-encoded
    // by the call.
    EXPECT_EQ("a%2Bb%2Fc=", VX::Tools::base64urlencode("a+b/c="));
}

TEST(Format, CutsAtTheLimitAndIsSafeOnThreads) {
    EXPECT_EQ("x=5 y=ab", NKTFormat("x=%d y=%s", 5, "ab"));
    const std::string huge(200000, 'q');
    const std::string out = NKTFormat("%s", huge.c_str());
    EXPECT_EQ(102399u, out.size());
    EXPECT_EQ(huge.substr(0, 102399), out);
    // Exactly at the limit nothing may be lost, which catches a cut that comes one character
    // early.
    const std::string exact(102399, 'z');
    EXPECT_EQ(exact, NKTFormat("%s", exact.c_str()));
    const std::string mid1(600, 'm');
    EXPECT_EQ(mid1 + "!", NKTFormat("%s!", mid1.c_str()));

    // Both threads format at once with different letters, so a buffer shared between calls would
    // mix their texts. Mismatches are counted in an atomic and read only after both joins.
    std::atomic<int> wrong{0};
    auto work = [&](char c) {
        const std::string text(1000, c);
        for (int i = 0; i < 200; ++i) {
            if (NKTFormat("%s%d", text.c_str(), i) != text + std::to_string(i)) {
                ++wrong;
            }
        }
    };
    std::thread a(work, 'a');
    std::thread b(work, 'b');
    a.join();
    b.join();
    EXPECT_EQ(0, wrong.load());
}

// The lock analysis knows no recursive locks: to it a second lock of a held mutex is a fault.
void lockTwiceThenFree() HK_NO_THREAD_SAFETY_ANALYSIS {
    NKTMutex m;
    m.lock();
    m.lock();
    bool freeWhileHeld = true;
    // The try has to come from another thread, since the owner of a recursive lock would simply
    // get it again. The flag starts out true, so the check passes only if the thread really wrote
    // false.
    std::thread([&] { freeWhileHeld = m.try_lock(); }).join();
    EXPECT_FALSE(freeWhileHeld);
    m.unlock();
    std::thread([&] { freeWhileHeld = m.try_lock(); }).join();
    EXPECT_FALSE(freeWhileHeld); // one lock still held
    m.unlock();
    bool freeAfter = false;
    std::thread([&] {
        if (m.try_lock()) {
            freeAfter = true;
            // The thread that took the lock must release it, and before `m` is destroyed at the
            // end of the function.
            m.unlock();
        }
    }).join();
    EXPECT_TRUE(freeAfter);
}

TEST(Mutex, IsRecursive) {
    lockTwiceThenFree();
}

TEST(FileWrapper, ModesLengthAndReads) {
    hktest::TestFolder folder;
    const std::string path = folder.file("x.bin");
    XFile f;
    EXPECT_FALSE(f.Open(path.c_str(), 3));
    EXPECT_FALSE(f.Open(path.c_str(), 1)); // not there yet
    // Mode 4 creates the file, which mode 1 just refused to do.
    ASSERT_TRUE(f.Open(path.c_str(), 4));
    EXPECT_EQ(5u, f.Write("hello", 5));
    f.Close();
    f.Close(); // closing twice is harmless

    ASSERT_TRUE(f.Open(path.c_str(), 1));
    EXPECT_EQ(5, f.GetFileLenght());
    char buffer[16] = {};
    EXPECT_EQ(2u, f.Read(buffer, 2));
    EXPECT_EQ(5, f.GetFileLenght()); // the true length, also after a read
    // Ten bytes are asked for but only 5 - 2 = 3 are left, and the count tells so. The zeroed
    // buffer supplies the terminator for the string comparison below.
    EXPECT_EQ(3u, f.Read(buffer + 2, 10));
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(0u, f.Read(buffer, 10)); // a read loop ends at the end of the file
    EXPECT_NE(0, f.FEOF());
    EXPECT_EQ(0, f.SeekToBegin());
    EXPECT_EQ(1u, f.Read(buffer, 1));
    EXPECT_EQ(0, f.SeekToEnd());
    EXPECT_EQ(0, f.Seek(1, SEEK_SET));

    XFile append;
    ASSERT_TRUE(append.Open(path.c_str(), 5));
    append.Write("!", 1);
    append.Close();
    ASSERT_TRUE(f.Open(path.c_str(), 2)); // reopening closes the old handle first
    EXPECT_EQ(6, f.GetFileLenght());

    const std::string moved = folder.file("y.bin");
    EXPECT_EQ(0, XFile::Rename(path.c_str(), moved.c_str()));
    EXPECT_EQ(0, XFile::Remove(moved.c_str()));
    EXPECT_NE(0, XFile::Remove(moved.c_str()));
    {
        XFile scoped;
        // The file was renamed away and removed above, so this open succeeds only because mode 0
        // creates it anew.
        ASSERT_TRUE(scoped.Open(path.c_str(), 0));
    } // the destructor closes it
}

TEST(Tool, PathsAndErrors) {
    hktest::TestFolder folder;
    std::string name = "a.db";
    // The name is rewritten in place. With true it becomes a path in the folder although no such
    // file exists yet; with false a file that is not found turns the name into an empty text.
    tool::getPath(name, true);
    EXPECT_EQ(folder.file("a.db"), name);
    std::string missing = "no/such/file.txt";
    tool::getPath(missing, false);
    EXPECT_EQ("", missing);

    // Log and message boxes outlast a single test, so they are emptied first to make the counts
    // below cover this one call.
    hostkit::clearLog();
    hostkit::clearMessageBoxes();
    tool::Anerror("bad thing", "7");
    ASSERT_EQ(1u, hostkit::logLines().size());
    // The line break inside the text does not split it: it stays one log entry. The message box
    // gets the message alone, without the line number.
    EXPECT_EQ("error = bad thing\r\nLine = 7 ", hostkit::logLines()[0]);
    ASSERT_EQ(1u, hostkit::messageBoxes().size());
    EXPECT_EQ("bad thing", hostkit::messageBoxes()[0].text);
    EXPECT_EQ("", hostkit::messageBoxes()[0].title);
}

} // namespace
