#pragma once
// Shared pieces of the record text readers and writers.

#include "Basic/Levels.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace recordcut {

// Scanning sixteen bytes at a time where the target has SSE2, else words at a time: the tokens of
// a record text are a few bytes long, where a call to memchr costs more than the search. Both
// ways visit the same positions.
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

#if defined(__SSE2__)
constexpr bool kWide = true;
// One bit per byte of the sixteen at p that equals c, lowest bit first.
inline uint32_t matches16(const char* p, __m128i pattern) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
}
inline __m128i pattern16(char c) {
    return _mm_set1_epi8(c);
}
#else
constexpr bool kWide = false;
#endif

// Calls hit(position) for every c in text in order, sixteen bytes at a time, while hit answers
// true; answers false when hit stopped it. Texts of sixteen bytes or more only: the last block is
// read overlapping the one before it.
template <class Hit>
inline bool eachWide(std::string_view text, char c, Hit&& hit) {
#if defined(__SSE2__)
    const char* p = text.data();
    const size_t n = text.size();
    const __m128i pattern = pattern16(c);
    size_t at = 0;
    for (; at + 16 <= n; at += 16) {
        for (uint32_t m = matches16(p + at, pattern); m != 0; m &= m - 1) {
            if (!hit(at + static_cast<size_t>(__builtin_ctz(m)))) {
                return false;
            }
        }
    }
    if (at < n) {
        for (uint32_t m = matches16(p + n - 16, pattern) >> (16 - (n - at)); m != 0; m &= m - 1) {
            if (!hit(at + static_cast<size_t>(__builtin_ctz(m)))) {
                return false;
            }
        }
    }
    return true;
#else
    (void)text;
    (void)c;
    (void)hit;
    return true;
#endif
}

// The same words at a time, for any text.
template <class Hit>
inline bool eachNarrow(std::string_view text, char c, Hit&& hit) {
    const char* p = text.data();
    const size_t n = text.size();
    const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        // Bytes load little-endian: the lowest set bit is the first match.
        for (uint64_t m = matches(load(p + at), pattern); m != 0; m &= m - 1) {
            if (!hit(at + static_cast<size_t>(__builtin_ctzll(m)) / 8)) {
                return false;
            }
        }
    }
    for (; at < n; ++at) {
        if (p[at] == c && !hit(at)) {
            return false;
        }
    }
    return true;
}

template <class Hit>
inline bool each(std::string_view text, char c, Hit&& hit) {
    if (kWide && text.size() >= 16) {
        return eachWide(text, c, hit);
    }
    return eachNarrow(text, c, hit);
}
} // namespace detail

// The position of the first c in text, text.size() when there is none.
inline size_t find(std::string_view text, char c) {
    size_t found = text.size();
    detail::each(text, c, [&](size_t at) {
        found = at;
        return false;
    });
    return found;
}

// Stores the positions of the first most occurrences of c in text at found; answers how many
// there are (more than most when the text holds more, which are then not all stored).
inline size_t findAll(std::string_view text, char c, uint32_t* found, size_t most) {
    size_t count = 0;
    const bool all = detail::each(text, c, [&](size_t at) {
        if (count == most) {
            return false;
        }
        found[count++] = static_cast<uint32_t>(at);
        return true;
    });
    return all ? count : most + 1;
}

// How often c occurs in text.
inline size_t count(std::string_view text, char c) {
    const char* p = text.data();
    const size_t n = text.size();
    size_t found = 0;
    size_t at = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Each match subtracts -1 from its byte's counter; the counters are summed before any
        // can pass 255.
        const __m128i pattern = detail::pattern16(c);
        const __m128i zero = _mm_setzero_si128();
        const auto sum = [&](__m128i counters) {
            const __m128i halves = _mm_sad_epu8(counters, zero);
            found += static_cast<size_t>(_mm_cvtsi128_si32(halves)) +
                     static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
        };
        __m128i counters = zero;
        unsigned blocks = 0;
        // Four blocks a round while they last: a round adds at most 4 to a counter.
        for (; at + 64 <= n; at += 64) {
            const auto hits = [&](size_t offset) {
                return _mm_cmpeq_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + offset)), pattern);
            };
            counters = _mm_sub_epi8(counters, _mm_add_epi8(_mm_add_epi8(hits(0), hits(16)),
                                                           _mm_add_epi8(hits(32), hits(48))));
            if ((blocks += 4) >= 252) {
                sum(counters);
                counters = zero;
                blocks = 0;
            }
        }
        for (; at + 16 <= n; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, pattern));
            if (++blocks == 255) {
                sum(counters);
                counters = zero;
                blocks = 0;
            }
        }
        sum(counters);
        if (at < n) {
            for (uint32_t m = detail::matches16(p + n - 16, pattern) >> (16 - (n - at)); m != 0;
                 m &= m - 1) {
                ++found;
            }
        }
        return found;
    }
#endif
    const uint64_t pattern = detail::kOnes * static_cast<unsigned char>(c);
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

// The parts of a group "[name=text]" whose '[' is at text[from]: its first ']', the first '='
// before that and the commas between the two. False when there is no ']', no '=' before it, a
// '=' right after the '[', more than kMost commas, or no wide scanning: the reader then takes its
// general path, which answers the same for these texts.
struct GroupShape {
    static constexpr size_t kMost = 64;
    size_t close = 0;
    size_t equals = 0;
    size_t commaCount = 0;
    uint32_t commas[kMost]; // counted from equals + 1
};

// The same for most groups, which fit the 64 bytes after their '[': the three kinds of bytes are
// found at once, without a branch per block, and the commas are bits (bit 0 for equals + 1).
struct GroupWindow {
    size_t close = 0;
    size_t equals = 0;
    uint64_t commas = 0;
};
enum class Window { kFound, kNone, kLonger };

namespace detail {
#if defined(__SSE2__)
// One bit per byte of the 64 at p that equals the pattern's byte, lowest bit first.
inline uint64_t matches64(const char* p, __m128i pattern) {
    return uint64_t{matches16(p, pattern)} | uint64_t{matches16(p + 16, pattern)} << 16 |
           uint64_t{matches16(p + 32, pattern)} << 32 | uint64_t{matches16(p + 48, pattern)} << 48;
}
#endif
} // namespace detail

// kNone where groupShape answers false; kLonger where only groupShape tells.
inline Window groupWindow(std::string_view text, size_t from, GroupWindow& window) {
#if defined(__SSE2__)
    const char* p = text.data();
    const size_t n = text.size();
    if (n < 16) {
        return Window::kNone;
    }
    if (n < 64 || from + 1 >= n) {
        return Window::kLonger;
    }
    // The last 64 bytes of the text are read overlapping, the bits before from go.
    const size_t start = from + 1;
    const bool whole = start + 64 <= n;
    const char* block = whole ? p + start : p + n - 64;
    const unsigned shift = whole ? 0u : static_cast<unsigned>(64 - (n - start));
    const uint64_t closes = detail::matches64(block, detail::pattern16(']')) >> shift;
    if (closes == 0) {
        return whole ? Window::kLonger : Window::kNone;
    }
    const uint64_t keep = (closes & (0 - closes)) - 1;
    // A name mostly ends within the first sixteen bytes: its '=' is looked for there first (the
    // low bits of the whole window's).
    uint64_t first = whole ? uint64_t{detail::matches16(block, detail::pattern16('='))} & keep : 0;
    if (first == 0) {
        first = (detail::matches64(block, detail::pattern16('=')) >> shift) & keep;
    }
    if (first == 0) {
        return Window::kNone;
    }
    window.equals = start + static_cast<size_t>(__builtin_ctzll(first));
    window.close = start + static_cast<size_t>(__builtin_ctzll(closes));
    // Commas before the '=' belong to the name; the '=' is below the ']', so the shift is under
    // 64.
    window.commas = ((detail::matches64(block, detail::pattern16(',')) >> shift) & keep) >>
                    (window.equals + 1 - start);
    return window.equals > from + 1 ? Window::kFound : Window::kNone;
#else
    (void)text;
    (void)from;
    (void)window;
    return Window::kLonger;
#endif
}

// A group longer than its window (groupWindow answered kLonger), sixteen bytes at a time.
inline bool groupShape(std::string_view text, size_t from, GroupShape& shape) {
#if defined(__SSE2__)
    const char* p = text.data();
    const size_t n = text.size();
    const __m128i close = detail::pattern16(']');
    const __m128i equals = detail::pattern16('=');
    const __m128i comma = detail::pattern16(',');
    bool haveEquals = false;
    size_t count = 0;
    for (size_t at = from + 1; at < n; at += 16) {
        // The last block is read overlapping the one before: the bits of bytes before at go.
        const bool whole = at + 16 <= n;
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(whole ? p + at : p + n - 16));
        const unsigned shift = whole ? 0u : static_cast<unsigned>(16 - (n - at));
        const auto bitsOf = [&](__m128i pattern) {
            return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern))) >>
                   shift;
        };
        const uint32_t closes = bitsOf(close);
        // The bits before the first ']'.
        uint32_t keep = closes != 0 ? (closes & (0u - closes)) - 1 : 0xFFFFu;
        if (!haveEquals) {
            const uint32_t first = bitsOf(equals) & keep;
            if (first == 0) {
                if (closes != 0) {
                    return false;
                }
                continue;
            }
            shape.equals = at + static_cast<size_t>(__builtin_ctz(first));
            haveEquals = true;
            // Commas before the '=' belong to the name.
            keep &= ~(((first & (0u - first)) << 1) - 1);
        }
        for (uint32_t m = bitsOf(comma) & keep; m != 0; m &= m - 1) {
            if (count == GroupShape::kMost) {
                return false;
            }
            shape.commas[count++] = static_cast<uint32_t>(
                at + static_cast<size_t>(__builtin_ctz(m)) - shape.equals - 1);
        }
        if (closes != 0) {
            shape.close = at + static_cast<size_t>(__builtin_ctz(closes));
            shape.commaCount = count;
            return shape.equals > from + 1;
        }
    }
    return false;
#else
    (void)text;
    (void)from;
    (void)shape;
    return false;
#endif
}

// The commas of a record text in order: positions in an array, or one bit per byte.
class CommaList {
public:
    CommaList(const uint32_t* at, size_t count) : at_(at), left_(count) {}
    size_t pairRoom() const { return (left_ + 1) / 2; }
    bool empty() const { return left_ == 0; }
    size_t first() const { return at_[0]; }
    bool hasSecond() const { return left_ > 1; }
    size_t second() const { return at_[1]; }
    void pop() {
        ++at_;
        --left_;
    }

private:
    const uint32_t* at_;
    size_t left_;
};

class CommaBits {
public:
    explicit CommaBits(uint64_t bits) : bits_(bits) {}
    // (count() + 1) / 2 of a list that is not empty: a record mostly holds one or two pairs,
    // told apart by clearing bits (without a popcount instruction the builtin is a call).
    size_t pairRoom() const {
        uint64_t rest = bits_ & (bits_ - 1);
        rest &= rest - 1;
        if (rest == 0) {
            return 1;
        }
        rest &= rest - 1;
        rest &= rest - 1;
        if (rest == 0) {
            return 2;
        }
        uint64_t v = bits_ - ((bits_ >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return (static_cast<size_t>((v * 0x0101010101010101ull) >> 56) + 1) / 2;
    }
    bool empty() const { return bits_ == 0; }
    size_t first() const { return static_cast<size_t>(__builtin_ctzll(bits_)); }
    bool hasSecond() const { return (bits_ & (bits_ - 1)) != 0; }
    size_t second() const { return static_cast<size_t>(__builtin_ctzll(bits_ & (bits_ - 1))); }
    void pop() { bits_ &= bits_ - 1; }

private:
    uint64_t bits_;
};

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

inline bool Levels::readTokens(std::string_view text, size_t readable, uint64_t commas) {
    return readPairs(text, readable, recordcut::CommaBits(commas));
}

template <class Commas>
inline bool Levels::readPairs(std::string_view text, size_t readable, Commas commas) {
    clear();
    const char* const base = text.data();
    const size_t size = text.size();
    // A text whose first token is not followed by another has no pair, and leaves no map.
    if (commas.empty() || commas.first() == 0 || commas.first() + 1 >= size) {
        return size == 0;
    }
    // Room for as many pairs as the commas allow, so the map is made once.
    entries_.emplace(commas.pairRoom());
    EntryMap& entries = *entries_;
    const bool obfuscated = obfuscate_ != 0;
    size_t start = 0;
    // The common pair: a key up to the next comma, a value up to the one after or to the end of
    // the text, neither empty.
    while (!commas.empty() && commas.first() > start) {
        const size_t valueStart = commas.first() + 1;
        const size_t valueEnd = commas.hasSecond() ? commas.second() : size;
        if (valueEnd <= valueStart) {
            break;
        }
        const std::string_view key(base + start, valueStart - 1 - start);
        const std::string_view value(base + valueStart, valueEnd - valueStart);
        // The value starts after its key: with 16 readable bytes at the value both are copied
        // as blocks.
        levelData* made = valueStart + recordkey::Padded::kReadable <= readable
                              ? entries.emplaceInRoom(recordkey::Padded{key}, seed_, key_,
                                                      obfuscated, recordkey::Padded{value})
                              : entries.emplaceInRoom(key, seed_, key_, obfuscated, value);
        if (made == nullptr) {
            return false;
        }
        if (valueEnd == size) {
            return true;
        }
        start = valueEnd + 1;
        commas.pop();
        commas.pop();
    }
    // The rest is cut as the split step cuts it: a comma at the start of the rest makes the
    // whole rest one token.
    const auto cut = [&]() {
        if (commas.empty() || commas.first() == start) {
            const std::string_view whole(base + start, size - start);
            start = size;
            return whole;
        }
        const std::string_view token(base + start, commas.first() - start);
        start = commas.first() + 1;
        commas.pop();
        return token;
    };
    while (start < size) {
        const std::string_view key = cut();
        if (start >= size) {
            return false;
        }
        if (entries.emplaceInRoom(key, seed_, key_, obfuscated, cut()) == nullptr) {
            return false;
        }
    }
    return true;
}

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
