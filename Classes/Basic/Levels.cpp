#include "Basic/Levels.h"

#include "Basic/EncryptKeys.h"
#include "Basic/RecordCut.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"

#include <cctype>
#include <cstring>
#include <new>

const levelData* Levels::find(std::string_view key) const {
    return entries_ ? entries_->value(key) : nullptr;
}

levelData* Levels::find(std::string_view key) {
    return entries_ ? entries_->value(key) : nullptr;
}

int Levels::insert(const std::string& key, const std::string& text) {
    return insertValue(key, text);
}

int Levels::insertValue(std::string_view key, std::string_view text) {
    // A failed allocation leaves the map as it was.
    return ensureMap().emplace(key, seed_, key_, obfuscate_ != 0, text) != nullptr ? 1 : 0;
}

int Levels::insert(const std::string& key, int value) {
    return insert(key, std::to_string(value));
}

std::string Levels::finds(const std::string& key) const {
    const levelData* value = find(key);
    return value == nullptr ? std::string() : value->read();
}

std::string Levels::getStrValue(const std::string& key) const {
    return finds(key);
}

int Levels::getIntValue(const std::string& key) const {
    const std::string text = finds(key);
    if (text.empty()) {
        return LEVELS_NO_VALUE;
    }
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    return saturatedInt(text, at);
}

int Levels::changeStrValue(const std::string& key, const std::string& text) {
    levelData* value = find(key);
    if (value == nullptr) {
        return 0;
    }
    value->store(text);
    return 1;
}

int Levels::changeIntValue(const std::string& key, int value) {
    return changeStrValue(key, std::to_string(value));
}

int Levels::delnode(const std::string& key) {
    if (!entries_) {
        return 0;
    }
    return entries_->erase(key) != 0 ? 1 : 0;
}

bool Levels::copy_Level(Levels* target) const {
    if (target == nullptr || !entries_) {
        return false;
    }
    try {
        for (const auto& entry : *entries_) {
            if (target->insertValue(entry.first, entry.second.read()) == 0) {
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

size_t recordcut::levelsTextRoom(const Levels::EntryMap& entries) {
    size_t room = 0;
    for (const auto& entry : entries) {
        const int32_t bytes = entry.second.byteCount();
        // key, ",", the value, and the "," before the next key (or the NUL after the last).
        room += entry.first.size() + 1 + (bytes > 0 ? static_cast<size_t>(bytes) - 1 : 0) + 1;
    }
    return room == 0 ? 0 : room - 1;
}

char* recordcut::writeLevelsText(char* out, const Levels::EntryMap& entries) {
    bool first = true;
    for (const auto& entry : entries) {
        if (!first) {
            *out++ = ',';
        }
        first = false;
        recordkey::copyShort(out, entry.first.data(), entry.first.size());
        out += entry.first.size();
        *out++ = ',';
        out = entry.second.writeTo(out);
    }
    return out;
}

char* Levels::getBuffer(int& length, int headerRoom, BUFFERTYPE type) const {
    if (type == BUFFER_TEXT) {
        if (!entries_) {
            return nullptr;
        }
        recordcut::Buffer buffer(headerRoom, recordcut::levelsTextRoom(*entries_));
        if (!buffer) {
            return nullptr;
        }
        return buffer.finish(recordcut::writeLevelsText(buffer.text(), *entries_), length);
    }
    std::string text;
    if (type != BUFFER_JSON || !ToJson(text, ':')) {
        return nullptr;
    }
    return recordcut::makeBuffer(text, headerRoom, length);
}

char* Levels::getBuffer(BUFFERTYPE type) const {
    int length = 0;
    return getBuffer(length, 0, type);
}

bool Levels::readText(std::string_view text) {
    // One pass finds every comma; the tokens are then cut between them.
    uint32_t commas[recordcut::GroupShape::kMost];
    const size_t count = recordcut::findAll(text, ',', commas, recordcut::GroupShape::kMost);
    if (count > recordcut::GroupShape::kMost) {
        clear();
        return readTextSlowly(text);
    }
    return readTokens(text, text.size(), commas, count);
}

namespace {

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

} // namespace

bool Levels::readTokens(std::string_view text, size_t readable, const uint32_t* commas,
                        size_t count) {
    return readPairs(text, readable, CommaList(commas, count));
}

bool Levels::readTokens(std::string_view text, size_t readable, uint64_t commas) {
    return readPairs(text, readable, CommaBits(commas));
}

template <class Commas>
bool Levels::readPairs(std::string_view text, size_t readable, Commas commas) {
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

bool Levels::readTextSlowly(std::string_view text) {
    recordcut::Cursor rest(text);
    while (!rest.empty()) {
        const std::string_view key = rest.cut(',');
        if (rest.empty()) {
            return false;
        }
        if (!entries_) {
            ensureMap().reserve((recordcut::count(text, ',') + 1) / 2);
        }
        if (insertValue(key, rest.cut(',')) == 0) {
            return false;
        }
    }
    return true;
}

bool Levels::setBuffer(const char* text, BUFFERTYPE type) {
    if (text == nullptr) {
        return false;
    }
    if (type == BUFFER_TEXT) {
        return readText(text);
    }
    if (type == BUFFER_JSON) {
        return ToLevel(text);
    }
    return false;
}

bool Levels::ToJson(std::string& out, char separator) const {
    if (!entries_ || entries_->empty()) {
        return false;
    }
    size_t left = entries_->size();
    for (const auto& entry : *entries_) {
        out += '"';
        out += entry.first;
        out += '"';
        out += separator;
        out += '"';
        out += entry.second.read();
        out += '"';
        if (--left != 0) {
            out += ',';
        }
        out += "\r\n";
    }
    return true;
}

bool Levels::ToLevel(std::string text) {
    text = remove(std::move(text), '"');
    ensureMap();
    recordcut::Cursor rest(text);
    while (!rest.empty()) {
        const std::string key(rest.cut(':'));
        if (rest.empty()) {
            return false;
        }
        std::string value(rest.cut(':'));
        if (!value.empty() && value.back() == ',') {
            value.pop_back();
        }
        if (insert(key, value) == 0) {
            return false;
        }
    }
    return true;
}
