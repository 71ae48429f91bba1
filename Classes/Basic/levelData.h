#pragma once
// One stored value of a record: the text's bytes with their terminating NUL. With the
// obfuscated flag set the bytes, NUL included, stay scrambled with the value key in memory.

#include <cstdint>
#include <memory>
#include <string>

class levelData {
public:
    levelData(int seed, int key, bool obfuscated);
    levelData(const levelData&) = delete;
    levelData& operator=(const levelData&) = delete;

    // An empty text stores no bytes.
    void store(const std::string& text);
    // The clear text. The stored bytes are never touched: an obfuscated value is unscrambled in
    // a copy, so reads can never disturb each other.
    std::string read() const;

    const unsigned char* bytes() const { return bytes_.get(); }
    int32_t byteCount() const { return count_; }
    bool obfuscated() const { return obfuscated_ != 0; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    int32_t count_ = 0;
    int32_t seed_;
    int32_t key_;
    uint8_t obfuscated_;
};
