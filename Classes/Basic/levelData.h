#pragma once
// One stored value of a record: the text's bytes with their terminating NUL. With the
// obfuscated flag set the bytes, NUL included, stay scrambled with the value key in memory.

#include "Basic/RecordPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class levelData {
public:
    levelData(int seed, int key, bool obfuscated);
    levelData(const levelData&) = delete;
    levelData& operator=(const levelData&) = delete;

    static void* operator new(std::size_t size) { return RecordPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) {
        RecordPool::deallocate(block, size);
    }

    // An empty text stores no bytes (a stored value stays).
    void store(std::string_view text);
    // The clear text. The stored bytes are never touched: an obfuscated value is unscrambled in
    // a copy, so reads can never disturb each other.
    std::string read() const;
    // Writes what read() answers at out and answers its end; writes up to byteCount() bytes
    // (the text and its NUL).
    char* writeTo(char* out) const;

    // Null when no bytes are stored.
    const unsigned char* bytes() const;
    int32_t byteCount() const { return count_; }
    bool obfuscated() const { return obfuscated_ != 0; }

private:
    // Short values (most values are numbers) live inside the object: a record read from a
    // packet then costs no allocation per value.
    static constexpr size_t kInlineBytes = 16;

    unsigned char inline_[kInlineBytes];
    std::unique_ptr<unsigned char[]> heap_; // values longer than the inline room
    int32_t count_ = 0;
    int32_t seed_;
    int32_t key_;
    uint8_t obfuscated_;
};
