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

// The flag is applied at the moment of storing, so it has to be set before the record is filled.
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

// A missing key and an empty value both answer LEVELS_NO_VALUE; use find to tell them apart.
int Levels::getIntValue(const std::string& key) const {
    const std::string text = finds(key);
    if (text.empty()) {
        return LEVELS_NO_VALUE;
    }
    size_t at = 0;
    // The cast is needed because isspace is undefined for negative char values. For "  42" the
    // number is read from position 2.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    return saturatedInt(text, at);
}

// Changes only a key that exists; 0 means nothing was stored.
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

// Values travel as text through target's insertValue, so they are stored with the target's own
// seed, key and flag. Pairs copied before a failure stay in the target.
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

// Computes the exact length writeLevelsText fills, so the two must change together. For k = 12 and
// m = 7 it sums 5 + 4 and drops the last separator: 8, as in "k,12,m,7".
size_t recordcut::levelsTextRoom(const Levels::EntryMap& entries) {
    size_t room = 0;
    for (const auto& entry : entries) {
        // The byte count includes the value's NUL. A count of 0 is taken as an empty value, since
        // subtracting 1 would wrap around.
        const int32_t bytes = entry.second.byteCount();
        // key, ",", the value, and the "," before the next key (or the NUL after the last).
        room += entry.first.size() + 1 + (bytes > 0 ? static_cast<size_t>(bytes) - 1 : 0) + 1;
    }
    return room == 0 ? 0 : room - 1;
}

// Answers the position after the last character, where LevelManage goes on with its "]".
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
    // Unlike LevelManage::getBuffer, an unknown type gives null here and not JSON.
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
    // More commas than the array holds: their positions are incomplete, so the text is cut token
    // by token instead.
    if (count > recordcut::GroupShape::kMost) {
        clear();
        return readTextSlowly(text);
    }
    return readTokens(text, text.size(), commas, count);
}

bool Levels::readTokens(std::string_view text, size_t readable, const uint32_t* commas,
                        size_t count) {
    return readPairs(text, readable, recordcut::CommaList(commas, count));
}

bool Levels::readTextSlowly(std::string_view text) {
    recordcut::Cursor rest(text);
    while (!rest.empty()) {
        const std::string_view key = rest.cut(',');
        // A key needs something after its comma. "a,1,b" stores a = 1, then fails at b and keeps
        // the first pair.
        if (rest.empty()) {
            return false;
        }
        if (!entries_) {
            // Three commas in "a,1,b,2" mean four tokens, so two pairs. Reserving only after a
            // first key was cut leaves an empty text without a map.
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

// Appends to out, so LevelManage can wrap several records in one text. A missing or empty map
// answers false and adds nothing.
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
        // The last pair gets no comma.
        if (--left != 0) {
            out += ',';
        }
        out += "\r\n";
    }
    return true;
}

bool Levels::ToLevel(std::string text) {
    // The line "hp":"10", becomes hp:10, without its quotes; cutting at the colon gives hp and
    // "10,", and the trailing comma is dropped below.
    text = remove(std::move(text), '"');
    // Makes the map even for empty text, so such a record counts as having one.
    ensureMap();
    // The cursor works on text itself, which must stay unchanged during the loop.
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
