#pragma once
// The text cutting functions under the record text, the script parser and the record keys.
// None of them throws: every position and count is clamped to the text.

#include <string>

// From position start on: at most count characters when count is above 0, all the rest when it
// is 0; "" for a negative count, a negative start, or a start at or past the end.
std::string mid(std::string text, int start, int count);
std::string mid2(std::string text, int start, int count);

// From the first open character (position 0 when open is NUL) up to the first close character;
// exclusive starts one past the open character. "" when either is missing or the close comes
// before the start; a close at position 0, a close that is NUL, or a count of 0 runs to the end.
std::string mid(std::string text, char open, char close, bool exclusive);

// The same with the first occurrences of two texts; exclusive starts past the whole open text.
// A close text found before the start gives its own position as the count.
std::string mid(std::string text, const char* open, const char* close, bool exclusive);

// The text without any c.
std::string remove(std::string text, char c);

// The split step: when the separator occurs at a position above 0, answers the text before it
// and removes that and the separator from text. Otherwise answers the whole text and empties it.
std::string jumpString(std::string& text, char separator);
