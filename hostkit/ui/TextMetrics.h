#pragma once
// Text measurement without fonts: every size a screen computes from text (a toast's width, a chat
// bubble's width, centring rich text) comes from this one formula, so tests can work the expected
// numbers out by hand. The font file plays no part.
//
// The formula, for a font size S (in points; a negative or NaN size counts as 0):
//   - The text is read as UTF-8. A byte that does not start a valid sequence (bad lead byte,
//     missing continuation, overlong form, surrogate, beyond U+10FFFF) counts as one character
//     U+FFFD on its own, and reading goes on with the next byte.
//   - Advance of one character:
//       U+0020..U+007E (printable ASCII)         0.5 x S   "narrow"
//       U+0000..U+001F and U+007F (controls)     0         ("\n" also ends the line)
//       every other character (CJK, full-width,  1.0 x S   "wide"
//         other scripts, U+FFFD)
//   - Line height: S. A text has 1 + (number of "\n") lines; the empty text has one empty line.
//   - Width of a text: the widest of its lines. Height: lines x S.
// Examples at size 20: "abc" 30 x 20; "房号" 40 x 20; "a\n房号房" 60 x 40; "" 0 x 20.
//
// Wrapping to a fixed width (wrapLines) breaks a line before the first character that would make
// it wider than the width; a line always keeps at least one character, so a character wider than
// the width stands alone. Breaks fall between any two characters (no word rules).

#include <string>
#include <vector>

namespace hostkit {

struct TextSize {
    float width = 0.0f;
    float height = 0.0f;
};

class TextMetrics {
public:
    // The code points of a UTF-8 text, with U+FFFD for each invalid byte.
    static std::u32string decodeUtf8(const std::string& utf8);
    // The advance of one character.
    static float advance(char32_t codePoint, float fontSize);
    static float lineHeight(float fontSize);
    // Width of one line of text (a "\n" inside counts 0 and does not break).
    static float lineWidth(const std::string& utf8, float fontSize);
    static TextSize measure(const std::string& utf8, float fontSize);
    // The lines of the text broken at "\n" and wrapped to maxWidth (no wrapping when maxWidth is
    // 0 or less); the "\n" characters are not kept. Each line is valid UTF-8 (U+FFFD replaces
    // invalid bytes).
    static std::vector<std::string> wrapLines(const std::string& utf8, float fontSize,
                                              float maxWidth);
};

} // namespace hostkit
