#pragma once
// Text between the program's UTF-8 and Java's UTF-16 strings. The JNI backend goes through
// UTF-16 rather than JNI's "modified UTF-8", which differs for NUL and for characters beyond the
// basic plane. Bytes or code units that do not form a character become U+FFFD; nothing is
// dropped silently and nothing invalid reaches Java.

#include <cstddef>
#include <string>

namespace hostkit {

std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* units, size_t count);

} // namespace hostkit
