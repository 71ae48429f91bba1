#include "hostkit/java/JavaText.h"

#include <gtest/gtest.h>

namespace {

using hostkit::utf16ToUtf8;
using hostkit::utf8ToUtf16;

TEST(JavaText, Utf8ToUtf16KeepsCharactersAndReplacesWhatIsNotOne) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"room 12", u"room 12"},
        {"房号", u"房号"},
        {"\xF0\x9F\x80\x84", u"\U0001F004"}, // beyond the basic plane: a surrogate pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // NUL is a character
        {"\xFF", u"\uFFFD"},                                  // never a UTF-8 byte
        {"\x80x", u"\uFFFDx"},                                // a continuation without its lead
        {"\xE6\xBE", u"\uFFFD\uFFFD"},                        // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},              // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},    // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(JavaText, Utf16ToUtf8JoinsPairsAndReplacesLoneSurrogates) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"房号 7", "房号 7"},
        {u"\U0001F004", "\xF0\x9F\x80\x84"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {std::u16string(1, u'\xD83C'), "\xEF\xBF\xBD"},   // a high half at the end
        {std::u16string(u"\xDC04x", 2), "\xEF\xBF\xBDx"}, // a low half alone
        {std::u16string(u"\xD83C\xD83C\xDC04", 3), "\xEF\xBF\xBD\xF0\x9F\x80\x84"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.in.data(), c.in.size()), c.out);
}

} // namespace
