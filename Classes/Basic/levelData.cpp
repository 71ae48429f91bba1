#include "Basic/levelData.h"

#include "Basic/NKTToolsEncrypt.h"

#include <cstring>

levelData::levelData(int seed, int key, bool obfuscated)
    : seed_(seed), key_(key), obfuscated_(obfuscated ? 1 : 0) {}

void levelData::store(const std::string& text) {
    if (text.empty()) {
        return;
    }
    const size_t size = text.size() + 1;
    std::unique_ptr<unsigned char[]> fresh(new unsigned char[size]);
    std::memcpy(fresh.get(), text.c_str(), size);
    if (obfuscated_ != 0) {
        NKTToolsEncrypt scrambler;
        scrambler.SetNewEncryptKey(seed_, key_, 0);
        scrambler.EncryptUp(fresh.get(), fresh.get(), size);
    }
    bytes_ = std::move(fresh);
    count_ = static_cast<int32_t>(size);
}

std::string levelData::read() const {
    if (!bytes_ || count_ <= 0) {
        return std::string();
    }
    const auto size = static_cast<size_t>(count_);
    if (obfuscated_ == 0) {
        return std::string(reinterpret_cast<const char*>(bytes_.get()),
                           strnlen(reinterpret_cast<const char*>(bytes_.get()), size));
    }
    std::string clear(size, '\0');
    NKTToolsEncrypt scrambler;
    scrambler.SetNewEncryptKey(seed_, key_, 0);
    scrambler.DecryptUp(bytes_.get(), reinterpret_cast<unsigned char*>(&clear[0]), size);
    clear.resize(strnlen(clear.c_str(), size));
    return clear;
}
