#pragma once
// A key of the record maps: up to kInline bytes inside the key (record keys are mostly short),
// longer ones in an array of their own; the bytes always end with a NUL.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace recordkey {

// Copies a few bytes without a call to memcpy (keys and values are mostly under 16 bytes).
inline void copyShort(void* target, const void* source, std::size_t n) {
    auto* to = static_cast<unsigned char*>(target);
    const auto* from = static_cast<const unsigned char*>(source);
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// A text with at least 16 bytes readable from its start (it lies inside a longer one): a short
// one is copied as one block of 16 bytes.
struct Padded {
    static constexpr std::size_t kReadable = 16;
    std::string_view text;
    operator std::string_view() const { return text; }
};

} // namespace recordkey

class RecordKey {
public:
    static constexpr std::size_t kInline = 15;

    explicit RecordKey(std::string_view text) : size_(text.size()) {
        char* to = inline_;
        if (size_ > kInline) {
            heap_ = new char[size_ + 1];
            to = heap_;
        }
        recordkey::copyShort(to, text.data(), size_);
        to[size_] = '\0';
    }
    explicit RecordKey(recordkey::Padded text) : size_(text.text.size()) {
        if (size_ > kInline) {
            heap_ = new char[size_ + 1];
            std::memcpy(heap_, text.text.data(), size_);
            heap_[size_] = '\0';
            return;
        }
        std::memcpy(inline_, text.text.data(), recordkey::Padded::kReadable);
        inline_[size_] = '\0';
    }
    ~RecordKey() {
        if (size_ > kInline) {
            delete[] heap_;
        }
    }
    RecordKey(const RecordKey&) = delete;
    RecordKey& operator=(const RecordKey&) = delete;
    // The source is left empty.
    RecordKey(RecordKey&& other) noexcept : size_(std::exchange(other.size_, 0)) {
        std::memcpy(inline_, other.inline_, sizeof inline_);
        other.inline_[0] = '\0';
    }
    RecordKey& operator=(RecordKey&&) = delete;

    const char* data() const { return size_ > kInline ? heap_ : inline_; }
    const char* c_str() const { return data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return std::string_view(data(), size_); }
    operator std::string_view() const { return view(); }
    // The key as a string of its own (keys used to be strings: callers that keep them do so).
    std::string str() const { return std::string(data(), size_); }
    operator std::string() const { return str(); }

    friend bool operator==(const RecordKey& a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(const RecordKey& a, std::string_view b) { return a.view() != b; }
    friend bool operator<(const RecordKey& a, const RecordKey& b) { return a.view() < b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const RecordKey& key) {
        return out << key.view();
    }
    // Joined with texts as a string would be.
    friend std::string operator+(const RecordKey& key, std::string_view text) {
        std::string joined;
        joined.reserve(key.size() + text.size());
        return joined.append(key.view()).append(text);
    }
    friend std::string operator+(std::string_view text, const RecordKey& key) {
        std::string joined;
        joined.reserve(text.size() + key.size());
        return joined.append(text).append(key.view());
    }
    friend std::string operator+(const RecordKey& key, char c) { return key.str() + c; }
    friend std::string operator+(char c, const RecordKey& key) { return c + key.str(); }

private:
    union {
        char inline_[kInline + 1];
        char* heap_;
    };
    std::size_t size_;
};
