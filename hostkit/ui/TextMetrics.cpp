/*
 * Computes text sizes by decoding UTF-8 into code points and adding a fixed advance for each, with
 * no font involved. Measuring and wrapping both go through advance(), so their widths agree. The
 * functions keep no state.
 */
#include "hostkit/ui/TextMetrics.h"

#include "hostkit/base/Utf8.h"

#include <algorithm>
#include <cmath>

namespace hostkit {

namespace {

// NaN needs its own test, because comparing it with 0 is false and it would spread into every sum.
float cleanSize(float fontSize) {
    return (std::isnan(fontSize) || fontSize < 0.0f) ? 0.0f : fontSize;
}

} // namespace

// The hostkit:: prefix picks the free function; without it this would call itself.
std::u32string TextMetrics::decodeUtf8(const std::string& utf8) {
    return hostkit::decodeUtf8(utf8);
}

float TextMetrics::advance(char32_t codePoint, float fontSize) {
    const float size = cleanSize(fontSize);
    if (codePoint < 0x20 || codePoint == 0x7F) {
        return 0.0f;
    }
    if (codePoint < 0x7F) {
        return 0.5f * size;
    }
    return size;
}

float TextMetrics::lineHeight(float fontSize) {
    return cleanSize(fontSize);
}

float TextMetrics::lineWidth(const std::string& utf8, float fontSize) {
    float width = 0.0f;
    for (char32_t cp : decodeUtf8(utf8)) {
        width += advance(cp, fontSize);
    }
    return width;
}

// "ab\n" at size 20 gives 20 x 40: the trailing "\n" opens a second, empty line.
TextSize TextMetrics::measure(const std::string& utf8, float fontSize) {
    TextSize size;
    size_t lines = 1;
    float line = 0.0f;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp == U'\n') {
            size.width = std::max(size.width, line);
            line = 0.0f;
            ++lines;
        } else {
            line += advance(cp, fontSize);
        }
    }
    size.width = std::max(size.width, line);
    size.height = static_cast<float>(lines) * lineHeight(fontSize);
    return size;
}

std::vector<std::string> TextMetrics::wrapLines(const std::string& utf8, float fontSize,
                                                float maxWidth) {
    std::vector<std::string> lines(1);
    float width = 0.0f;
    size_t chars = 0; // characters on the current line
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp == U'\n') {
            lines.emplace_back();
            width = 0.0f;
            chars = 0;
            continue;
        }
        const float a = advance(cp, fontSize);
        // "abcd" at size 20 and maxWidth 25 gives "ab" and "cd", as a third character would reach
        // 30.
        if (maxWidth > 0.0f && chars > 0 && width + a > maxWidth) {
            lines.emplace_back();
            width = 0.0f;
            chars = 0;
        }
        appendUtf8(lines.back(), cp);
        width += a;
        ++chars;
    }
    return lines;
}

} // namespace hostkit
