#pragma once
// printf-style formatting into a text of at most 102399 characters; longer results are cut.

#include <cstdarg>
#include <string>

std::string NKTFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list.
std::string logs(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
