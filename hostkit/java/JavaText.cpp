/*
 * Converts both ways between UTF-8 and UTF-16 a character at a time, splitting characters beyond
 * the basic plane into surrogate pairs and joining them again.
 */
#include "hostkit/java/JavaText.h"

#include "hostkit/base/Utf8.h"

namespace hostkit {

namespace {

const char32_t kReplacement = 0xFFFD;

} // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // For U+1F600, v is 0xF600: the high half is 0xD800 + 0x3D = 0xD83D, the low half
            // 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        // The bound is tested before the next unit is read, so a high surrogate in last place
        // becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement); // a surrogate without its other half
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

} // namespace hostkit
