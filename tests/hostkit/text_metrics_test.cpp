#include "hostkit/ui/TextMetrics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using hostkit::TextMetrics;
using ::testing::ElementsAre;

TEST(TextMetrics, MeasuresByCharacterClassAndLines) {
    const struct {
        const char* text;
        float size;
        float width;
        float height;
    } cases[] = {
        {"abc", 20, 30, 20},
        {"房号", 20, 40, 20},
        {"a\n房号房", 20, 60, 40},
        {"", 20, 0, 20},
        {"\n", 20, 0, 40},
        {"第3局", 27, 67.5f, 27},         // wide, narrow, wide
        {"SN:12345", 20, 80, 20},         // ASCII punctuation is narrow too
        {"a\tb\r", 20, 20, 20},           // controls take no room
        {"全角，标点！", 10, 60, 10},     // full-width punctuation is wide
        {"\xF0\x9F\x98\x80", 16, 16, 16}, // a four-byte character is one wide character
        {"abc", -5, 0, 0},                // a negative size measures as 0
    };
    for (const auto& c : cases) {
        hostkit::TextSize s = TextMetrics::measure(c.text, c.size);
        EXPECT_FLOAT_EQ(s.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(s.height, c.height) << c.text;
    }
    // The toast and bubble sizes the screens compute: text width + 40, text width + 50.
    EXPECT_FLOAT_EQ(TextMetrics::lineWidth("房间已满", 27) + 40, 148);
    EXPECT_FLOAT_EQ(TextMetrics::lineHeight(26), 26);
    EXPECT_FLOAT_EQ(TextMetrics::advance(U'A', 22), 11);
    EXPECT_FLOAT_EQ(TextMetrics::advance(U'\x7F', 22), 0);
    EXPECT_FLOAT_EQ(TextMetrics::advance(U'\u00E9', 22), 22); // outside ASCII counts as wide
}

TEST(TextMetrics, EachInvalidByteCountsAsOneReplacementCharacter) {
    const struct {
        const char* what;
        std::string bytes;
        std::u32string decoded;
    } cases[] = {
        {"valid mix", "a\xE6\x88\xBF", U"a\u623F"},
        {"stray continuation", "\x80z", U"\uFFFDz"},
        {"bad lead byte", "\xFF", U"\uFFFD"},
        {"truncated at the end", "\xE6\x88", U"\uFFFD\uFFFD"},
        {"missing continuation",
         "\xE6"
         "a",
         U"\uFFFDa"},
        {"overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"embedded NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::decodeUtf8(c.bytes), c.decoded) << c.what;
    }
    // Replacement characters are wide: three bad bytes at size 10 measure 30.
    EXPECT_FLOAT_EQ(TextMetrics::lineWidth("\xC0\xAF\xFF", 10), 30);
}

TEST(TextMetrics, WrapsBeforeTheCharacterThatWouldOverflow) {
    EXPECT_THAT(TextMetrics::wrapLines("abcdef", 20, 25), ElementsAre("ab", "cd", "ef"));
    EXPECT_THAT(TextMetrics::wrapLines("房号abc", 20, 30), ElementsAre("房", "号a", "bc"));
    EXPECT_THAT(TextMetrics::wrapLines("abcd", 20, 20), ElementsAre("ab", "cd")); // exact fit
    EXPECT_THAT(TextMetrics::wrapLines("房房", 20, 10), ElementsAre("房", "房")); // never empty
    EXPECT_THAT(TextMetrics::wrapLines("ab\n\ncd", 20, 0), ElementsAre("ab", "", "cd"));
    EXPECT_THAT(TextMetrics::wrapLines("", 20, 100), ElementsAre(""));
    EXPECT_THAT(TextMetrics::wrapLines("a\xFF", 20, 0), ElementsAre("a\xEF\xBF\xBD"));
}

} // namespace
