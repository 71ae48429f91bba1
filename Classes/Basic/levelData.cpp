/*
 * Stores a record value inline or in a heap block it owns, with count_ alone telling which member
 * of the union is live. Storing scrambles the bytes in place when the flag is set, and reading
 * reverses that in the destination with the same seed and key, which stay fixed from construction
 * on.
 */
#include "Basic/levelData.h"

#include "Basic/NKTToolsEncrypt.h"
#include "Basic/RecordKey.h"

#include <cstring>
#include <utility>

levelData::levelData(int seed, int key, bool obfuscated)
    : seed_(seed), key_(key), obfuscated_(obfuscated ? 1 : 0) {}

levelData::levelData(levelData&& other) noexcept
    : count_(std::exchange(other.count_, 0)), seed_(other.seed_), key_(other.key_),
      obfuscated_(other.obfuscated_) {
    // This also carries the heap pointer over, since it shares the union with the inline bytes.
    // The source's count_ is already 0, so its destructor will not free the block that now belongs
    // here.
    std::memcpy(inline_, other.inline_, sizeof inline_);
}

const unsigned char* levelData::bytes() const {
    if (count_ <= 0) {
        return nullptr;
    }
    return onHeap() ? heap_ : inline_;
}

void levelData::store(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The NUL counts towards the room: 15 characters take 16 bytes and stay inline, 16 characters
    // take 17 and go to the heap.
    const size_t size = text.size() + 1;
    // Made before the old bytes go, so a failed allocation keeps the stored value.
    unsigned char* fresh = size > kInlineBytes ? new unsigned char[size] : nullptr;
    // Tests the old count_, so it must come before count_ is updated, and before inline bytes
    // overwrite the pointer in the union. The text must not point into this value's own heap
    // block, which is gone before the copy.
    if (onHeap()) {
        delete[] heap_;
    }
    unsigned char* target = fresh != nullptr ? fresh : inline_;
    if (fresh != nullptr) {
        heap_ = fresh;
    }
    recordkey::copyShort(target, text.data(), text.size());
    target[text.size()] = 0;
    if (obfuscated_ != 0) {
        NKTToolsEncrypt scrambler;
        scrambler.SetNewEncryptKey(seed_, key_, 0);
        scrambler.EncryptUp(target, target, size);
    }
    count_ = static_cast<int32_t>(size);
}

std::string levelData::read() const {
    const unsigned char* stored = bytes();
    if (stored == nullptr) {
        return std::string();
    }
    const auto size = static_cast<size_t>(count_);
    if (obfuscated_ == 0) {
        return std::string(reinterpret_cast<const char*>(stored),
                           strnlen(reinterpret_cast<const char*>(stored), size));
    }
    std::string clear(size, '\0');
    NKTToolsEncrypt scrambler;
    scrambler.SetNewEncryptKey(seed_, key_, 0);
    scrambler.DecryptUp(stored, reinterpret_cast<unsigned char*>(&clear[0]), size);
    // Drops the stored NUL and whatever follows an earlier one: "abc" is held as 4 bytes and comes
    // back as 3.
    clear.resize(strnlen(clear.c_str(), size));
    return clear;
}

char* levelData::writeToSlowly(char* out) const {
    const unsigned char* stored = bytes();
    if (stored == nullptr) {
        return out;
    }
    const auto size = static_cast<size_t>(count_);
    if (obfuscated_ != 0) {
        NKTToolsEncrypt scrambler;
        scrambler.SetNewEncryptKey(seed_, key_, 0);
        scrambler.DecryptUp(stored, reinterpret_cast<unsigned char*>(out), size);
    } else {
        recordkey::copyShort(out, stored, size);
    }
    // The end answered is the position of the NUL, so text appended there replaces it.
    return out + textLength(out, size);
}
