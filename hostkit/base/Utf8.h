#pragma once
// UTF-8 text, character by character: what the text measure and the Java strings read and write.
// Bytes that do not form a character (a stray continuation, a cut or overlong sequence, an encoded
// surrogate, a value past U+10FFFF) read as U+FFFD, one per byte, so nothing invalid goes on.

#include <string>

namespace hostkit {

std::u32string decodeUtf8(const std::string& utf8);
// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

} // namespace hostkit
