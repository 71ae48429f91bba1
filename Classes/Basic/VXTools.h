#pragma once
// Input validators. Each answers whether the whole text matches its rule.

#include <string>

namespace VX {

class Tools {
public:
    // Digits only; the empty text passes.
    static bool verifyNumber(const std::string& text);
    static bool verifyNumberAndEnglish(const std::string& text);
    static bool verifyEmailAddress(const std::string& text);
    // Compared byte by byte against the UTF-8 bytes of the CJK range.
    static bool verifyChinese(const std::string& text);
    static bool verifyPhone(const std::string& text);
    // "+" becomes "%2B" and "/" becomes "%2F"; nothing else changes.
    static std::string base64urlencode(const std::string& text);
};

} // namespace VX
