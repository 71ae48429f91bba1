#pragma once
// Shared pieces of the record text readers and writers.

#include "Basic/Levels.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace recordcut {

// Word-at-a-time scanning: the tokens of a record text are a few bytes long, where a call to
// memchr costs more than the search.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the scanning reads words little-endian");

namespace detail {
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

inline uint64_t load(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
// 0x80 in every byte of word that equals the pattern's byte, nothing elsewhere.
inline uint64_t matches(uint64_t word, uint64_t pattern) {
    const uint64_t x = word ^ pattern;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
} // namespace detail

// The position of the first c in text, text.size() when there is none.
inline size_t find(std::string_view text, char c) {
    const char* p = text.data();
    const size_t n = text.size();
    const uint64_t pattern = detail::kOnes * static_cast<unsigned char>(c);
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        const uint64_t hit = detail::matches(detail::load(p + at), pattern);
        if (hit != 0) {
            // Bytes load little-endian: the lowest set bit is the first match.
            return at + static_cast<size_t>(__builtin_ctzll(hit)) / 8;
        }
    }
    for (; at < n; ++at) {
        if (p[at] == c) {
            return at;
        }
    }
    return n;
}

// Stores the positions of the first most occurrences of c in text at found; answers how many
// there are (more than most when the text holds more, which are then not all stored).
inline size_t findAll(std::string_view text, char c, uint32_t* found, size_t most) {
    const char* p = text.data();
    const size_t n = text.size();
    const uint64_t pattern = detail::kOnes * static_cast<unsigned char>(c);
    size_t count = 0;
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        for (uint64_t hit = detail::matches(detail::load(p + at), pattern); hit != 0;
             hit &= hit - 1) {
            if (count == most) {
                return most + 1;
            }
            found[count++] =
                static_cast<uint32_t>(at + static_cast<size_t>(__builtin_ctzll(hit)) / 8);
        }
    }
    for (; at < n; ++at) {
        if (p[at] == c) {
            if (count == most) {
                return most + 1;
            }
            found[count++] = static_cast<uint32_t>(at);
        }
    }
    return count;
}

// How often c occurs in text.
inline size_t count(std::string_view text, char c) {
    const char* p = text.data();
    const size_t n = text.size();
    const uint64_t pattern = detail::kOnes * static_cast<unsigned char>(c);
    size_t found = 0;
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        // Each match is one bit 7: the multiply sums the eight bytes into the top one.
        found += static_cast<size_t>(
            ((detail::matches(detail::load(p + at), pattern) >> 7) * detail::kOnes) >> 56);
    }
    for (; at < n; ++at) {
        found += p[at] == c ? 1 : 0;
    }
    return found;
}

// The split step of jumpString over a view, so a reader walks its text once instead of erasing
// from the front of a copy.
class Cursor {
public:
    explicit Cursor(const char* text) : rest_(text) {}
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool empty() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

    std::string_view cut(char separator) {
        const size_t at = find(rest_, separator);
        if (at == rest_.size() || at == 0) {
            std::string_view whole = rest_;
            rest_ = std::string_view();
            return whole;
        }
        std::string_view token = rest_.substr(0, at);
        rest_.remove_prefix(at + 1);
        return token;
    }

    // Drops count characters from the front, never more than there are.
    void drop(size_t count) { rest_.remove_prefix(count < rest_.size() ? count : rest_.size()); }

private:
    std::string_view rest_;
};

// The room the record text of one record's entries needs: key, ",", value, ... without a last
// comma. Exact unless a value holds a NUL (its text then ends there).
size_t levelsTextRoom(const Levels::EntryMap& entries);
// Writes that text at out and answers its end. out has the room above plus one byte.
char* writeLevelsText(char* out, const Levels::EntryMap& entries);

// The array a writer hands out: header room (zeroed), then the text and a NUL.
class Buffer {
public:
    Buffer(int headerRoom, size_t textRoom)
        : room_(headerRoom < 0 ? 0 : static_cast<size_t>(headerRoom)) {
        // Null when the total does not fit an int.
        if (textRoom < static_cast<size_t>(INT_MAX) - room_) {
            bytes_ = new char[room_ + textRoom + 1];
            std::memset(bytes_, 0, room_);
        }
    }
    ~Buffer() { delete[] bytes_; }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    char* text() const { return bytes_ + room_; }
    // Ends the text at end with its NUL and hands the array out.
    char* finish(char* end, int& length) {
        *end = '\0';
        length = static_cast<int>(end + 1 - bytes_);
        char* out = bytes_;
        bytes_ = nullptr;
        return out;
    }

private:
    size_t room_;
    char* bytes_ = nullptr;
};

// header room (zeroed), the text, a NUL. Null when the total does not fit an int.
inline char* makeBuffer(const std::string& text, int headerRoom, int& length) {
    Buffer buffer(headerRoom, text.size());
    if (!buffer) {
        return nullptr;
    }
    std::memcpy(buffer.text(), text.c_str(), text.size());
    return buffer.finish(buffer.text() + text.size(), length);
}

} // namespace recordcut

namespace recordcut {

// mid(text, open, close, true) of TextCut.h over a view.
inline std::string_view bracketPart(std::string_view text, char open, char close) {
    const size_t at = find(text, open);
    const size_t end = find(text, close);
    if (at == text.size() || end == text.size()) {
        return std::string_view();
    }
    const size_t start = at + 1;
    if (start >= text.size()) {
        return std::string_view();
    }
    if (end == 0 || end == start) {
        return text.substr(start);
    }
    if (end < start) {
        return std::string_view();
    }
    return text.substr(start, end - start);
}

// mid(text, open, close, true) with texts: a close found before the start gives its own
// position as the count.
inline std::string_view bracketPart(std::string_view text, std::string_view open,
                                    std::string_view close) {
    const size_t at = text.find(open);
    const size_t end = text.find(close);
    if (at == std::string_view::npos || end == std::string_view::npos) {
        return std::string_view();
    }
    const size_t start = at + open.size();
    if (start >= text.size()) {
        return std::string_view();
    }
    const size_t count = end < start ? end : end - start;
    return count == 0 ? text.substr(start) : text.substr(start, count);
}

} // namespace recordcut
