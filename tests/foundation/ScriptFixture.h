#pragma once
// Script files as the game stores them, for the tests that need one on disk.

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"

#include <string>

namespace fixture {

// The bytes scrambled with the file key in force.
inline std::string scrambled(std::string text) {
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]), static_cast<int>(text.size()),
                       &key);
    return text;
}

// A stored script file from "\n"-separated source lines: CR LF line ends, "[OVER]" last,
// scrambled with the file key.
inline std::string scriptFile(const std::string& source) {
    std::string text;
    for (char c : source)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text += "[OVER]";
    return scrambled(text);
}

} // namespace fixture
