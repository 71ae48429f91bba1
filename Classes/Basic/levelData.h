#pragma once
// One stored value of a record: the text's bytes with their terminating NUL. With the
// obfuscated flag set the bytes, NUL included, stay scrambled with the value key in memory.
// Values live in their record's map slots.

#include "Basic/RecordKey.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class levelData {
public:
    levelData(int seed, int key, bool obfuscated);
    // The same, then store(text).
    levelData(int seed, int key, bool obfuscated, std::string_view text)
        : seed_(seed), key_(key), obfuscated_(obfuscated ? 1 : 0) {
        // The common value, a short clear text, is copied here without a call.
        if (!obfuscated && !text.empty() && text.size() < kInlineBytes) {
            recordkey::copyShort(inline_, text.data(), text.size());
            inline_[text.size()] = 0;
            count_ = static_cast<int32_t>(text.size() + 1);
        } else {
            store(text);
        }
    }
    // The same for a text with 16 readable bytes.
    levelData(int seed, int key, bool obfuscated, recordkey::Padded text)
        : seed_(seed), key_(key), obfuscated_(obfuscated ? 1 : 0) {
        const size_t size = text.text.size();
        if (!obfuscated && size != 0 && size < kInlineBytes) {
            std::memcpy(inline_, text.text.data(), recordkey::Padded::kReadable);
            inline_[size] = 0;
            count_ = static_cast<int32_t>(size + 1);
        } else {
            store(text.text);
        }
    }
    ~levelData() {
        if (onHeap()) {
            delete[] heap_;
        }
    }
    levelData(const levelData&) = delete;
    levelData& operator=(const levelData&) = delete;
    // The source is left without bytes (the map moves values when it grows or removes one).
    levelData(levelData&& other) noexcept;
    levelData& operator=(levelData&&) = delete;

    // An empty text stores no bytes (a stored value stays).
    void store(std::string_view text);
    // The clear text. The stored bytes are never touched: an obfuscated value is unscrambled in
    // a copy, so reads can never disturb each other.
    std::string read() const;
    // Writes what read() answers at out and answers its end; writes up to byteCount() bytes
    // (the text and its NUL).
    char* writeTo(char* out) const {
        // The common value, a short clear text, is written here without a call.
        if (obfuscated_ != 0 || onHeap() || count_ <= 0) {
            return writeToSlowly(out);
        }
        const auto size = static_cast<size_t>(count_);
        recordkey::copyShort(out, inline_, size);
        return out + textLength(out, size);
    }

    // Null when no bytes are stored.
    const unsigned char* bytes() const;
    int32_t byteCount() const { return count_; }
    bool obfuscated() const { return obfuscated_ != 0; }

private:
    // Short values (most values are numbers) live inside the object: a record read from a
    // packet then costs no allocation per value.
    static constexpr size_t kInlineBytes = 16;

    char* writeToSlowly(char* out) const;
    // The text of size bytes at out ends at its first NUL (the last byte, unless the value
    // holds one).
    static size_t textLength(const char* out, size_t size) {
        size_t length = 0;
        while (length + 1 < size && out[length] != '\0') {
            ++length;
        }
        return length;
    }
    bool onHeap() const { return count_ > static_cast<int32_t>(kInlineBytes); }

    union {
        unsigned char inline_[kInlineBytes];
        unsigned char* heap_; // values longer than the inline room
    };
    int32_t count_ = 0;
    int32_t seed_;
    int32_t key_;
    uint8_t obfuscated_;
};
