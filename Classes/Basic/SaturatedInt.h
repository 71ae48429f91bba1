#pragma once
// The one reader of a decimal integer under the record values and the server texts.

#include <cstddef>
#include <string>

// The decimal integer with an optional sign that starts at position at of text, saturated to
// the int range; 0 when no digit follows. The callers skip their own blanks first.
int saturatedInt(const std::string& text, std::size_t at);
