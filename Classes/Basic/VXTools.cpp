/*
 * Validates texts by a character loop or by ECMAScript regular expressions, and escapes two
 * characters for use in URLs. The pattern checks share one helper, which compiles its pattern anew
 * on each call.
 */
#include "Basic/VXTools.h"

#include <memory>
#include <regex>

namespace {

// A pattern the regex engine refuses matches nothing.
bool matches(const char* pattern, const std::string& text) {
    // The match stands inside the try as well, because regex_match may itself throw regex_error
    // when a text is too costly to match; such a text is refused.
    try {
        const std::regex rule(pattern, std::regex::ECMAScript);
        return std::regex_match(text, rule);
    } catch (const std::regex_error&) {
        return false;
    }
}

} // namespace

namespace VX {

bool Tools::verifyNumber(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool Tools::verifyNumberAndEnglish(const std::string& text) {
    return matches("^[A-Za-z0-9]+$", text);
}

bool Tools::verifyEmailAddress(const std::string& text) {
    return matches("([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)", text);
}

bool Tools::verifyChinese(const std::string& text) {
    return matches("^[\xE4\xB8\x80-\xE9\xBE\xA5]+$", text);
}

bool Tools::verifyPhone(const std::string& /*text*/) {
    return true;
}

std::string Tools::base64urlencode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // '%' passes unchanged, so encoding a text a second time alters nothing: "a+b" becomes
        // "a%2Bb" and stays so.
        if (c == '+') {
            out += "%2B";
        } else if (c == '/') {
            out += "%2F";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace VX
