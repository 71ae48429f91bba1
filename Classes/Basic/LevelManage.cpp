#include "Basic/LevelManage.h"

#include "Basic/EncryptKeys.h"
#include "Basic/NKTFormat.h"
#include "Basic/RecordCut.h"
#include "Basic/ScriptErrors.h"
#include "Basic/XMemFile.h"
#include "Basic/tool.h"

#include <algorithm>
#include <cstring>

LevelManage::LevelManage()
    : managerSeed_(keys::kManagerPair.seed), managerKey_(keys::kManagerPair.key) {}

LevelManage::~LevelManage() = default;

int LevelManage::insert(const std::string& name, Levels* record) {
    if (record == nullptr) {
        return 0;
    }
    std::unique_ptr<Levels> owned(record);
    // tryEmplace moves the pointer out only on success. After a refusal owned still holds the
    // record and would destroy it on return, so it must be released.
    if (!groups_.tryEmplace(name, owned)) {
        // The caller keeps it.
        (void)owned.release();
        return 0;
    }
    return 1;
}

bool LevelManage::insertCopy(const std::string& name, Levels* source) {
    // The name is tested before the copy is made, so a duplicate costs no copying.
    if (source == nullptr || groups_.count(name) != 0) {
        return false;
    }
    auto copy = std::make_unique<Levels>();
    copy->setObfuscate(obfuscate_ != 0);
    if (!source->copy_Level(copy.get())) {
        return false;
    }
    return groups_.tryEmplace(name, copy);
}

Levels* LevelManage::getLevels(const std::string& name) const {
    return groups_.get(name);
}

// Destroys the record too, so a pointer obtained earlier from getLevels must no longer be used.
int LevelManage::delLevels(const std::string& name) {
    return groups_.erase(name) != 0 ? 1 : 0;
}

bool LevelManage::copyLevel(LevelManage* target, bool clearTarget) {
    // Copying into itself would first destroy what it copies.
    if (target == nullptr || target == this) {
        return false;
    }
    if (clearTarget) {
        target->clear();
    }
    for (const auto& group : groups_) {
        auto copy = std::make_unique<Levels>();
        // The copies take this manager's flag, not the target's.
        copy->setObfuscate(obfuscate_ != 0);
        if (!group.second->copy_Level(copy.get()) ||
            !target->groups_.tryEmplace(group.first, copy)) {
            return false;
        }
    }
    return true;
}

void LevelManage::clear() {
    groups_.clear();
}

char* LevelManage::getBuffer(int& length, int headerRoom, BUFFERTYPE type) const {
    if (groups_.empty()) {
        return nullptr;
    }
    if (type == BUFFER_TEXT) {
        // Sized first, then written straight into the array handed out.
        size_t room = 0;
        // The 3 stands for "[", "=" and "]". Group "a" holding k = 12 needs 1 + 3 + 4 = 8
        // characters: "[a=k,12]".
        for (const auto& group : groups_) {
            if (const Levels::EntryMap* entries = group.second->entries()) {
                room += group.first.size() + 3 + recordcut::levelsTextRoom(*entries);
            }
        }
        recordcut::Buffer buffer(headerRoom, room);
        if (!buffer) {
            return nullptr;
        }
        char* out = buffer.text();
        // Must visit and skip exactly the groups the sizing loop did, since the array has room for
        // no others.
        for (const auto& group : groups_) {
            const Levels::EntryMap* entries = group.second->entries();
            if (entries == nullptr) {
                continue;
            }
            *out++ = '[';
            recordkey::copyShort(out, group.first.data(), group.first.size());
            out += group.first.size();
            *out++ = '=';
            out = recordcut::writeLevelsText(out, *entries);
            *out++ = ']';
        }
        return buffer.finish(out, length);
    }
    std::string text;
    if (!ToJson(text)) {
        return nullptr;
    }
    return recordcut::makeBuffer(text, headerRoom, length);
}

bool LevelManage::readText(const char* text) {
    const std::string_view all(text);
    // Room for as many groups as there are closing brackets, so the map grows at most once.
    groups_.reserve(groups_.size() + recordcut::count(all, ']'));
    recordcut::GroupShape shape;
    size_t at = 0;
    for (;;) {
        auto record = std::make_unique<Levels>();
        record->setObfuscate(obfuscate_ != 0);
        std::string_view name;
        // A name with 16 readable bytes (the text's NUL counts) is copied as one block.
        bool padded = false;
        bool read = false;
        size_t next = 0;
        // A plain group, found in one pass; its parts lie inside the text and are cut without
        // checks. Everything up to the text's NUL may be read.
        const auto plain = [&](size_t equals, size_t close, auto&& readPairs) {
            name = std::string_view(all.data() + at + 1, equals - at - 1);
            // The name starts at at + 1, and the text has all.size() + 1 readable bytes with its
            // NUL. For a group at 0, a text of 16 characters is just long enough.
            padded = at + 1 + recordkey::Padded::kReadable <= all.size() + 1;
            read = readPairs(std::string_view(all.data() + equals + 1, close - equals - 1),
                             all.size() - equals);
            next = close + 1;
        };
        recordcut::GroupWindow window;
        const recordcut::Window found = at < all.size() && all[at] == '['
                                            ? recordcut::groupWindow(all, at, window)
                                            : recordcut::Window::kNone;
        // A group that fits the window is cut at once; for a longer one groupShape looks further.
        // Whatever neither can describe goes to the cursor below, which cuts step by step.
        if (found == recordcut::Window::kFound) {
            plain(window.equals, window.close, [&](std::string_view pairs, size_t readable) {
                return record->readTokens(pairs, readable, window.commas);
            });
        } else if (found == recordcut::Window::kLonger && recordcut::groupShape(all, at, shape)) {
            plain(shape.equals, shape.close, [&](std::string_view pairs, size_t readable) {
                return record->readTokens(pairs, readable, shape.commas, shape.commaCount);
            });
        } else {
            const std::string_view rest = all.substr(at);
            // For "[a=k,1]" the part is "a=k,1": the name is "a", the pairs are "k,1", and the
            // next group starts 5 + 2 characters on.
            const std::string_view part = recordcut::bracketPart(rest, '[', ']');
            recordcut::Cursor inside(part);
            name = inside.cut('=');
            read = record->readText(inside.rest());
            // The rest loses the part and two more characters, wherever the part stood.
            next = at + std::min(part.size() + 2, rest.size());
        }
        // The record is moved into its slot only when the name is new.
        if (!read || (padded ? groups_.emplace(recordkey::Padded{name}, std::move(record))
                             : groups_.emplace(name, std::move(record))) == nullptr) {
            return false;
        }
        at = next;
        // Neither path sets next beyond the end of the text, so this test for equality cannot be
        // stepped over.
        if (at == all.size()) {
            return true;
        }
    }
}

bool LevelManage::setBuffer(const char* text, bool clearFirst, BUFFERTYPE type) {
    if (text == nullptr) {
        return false;
    }
    // Happens before the type is checked or the text read, so the old groups are gone even when
    // the call then fails.
    if (clearFirst) {
        clear();
    }
    if (type == BUFFER_TEXT) {
        return readText(text);
    }
    if (type == BUFFER_JSON) {
        return ToLevel(hostkit::Data(text, std::strlen(text)));
    }
    return false;
}

// Replaces out, while the records append to it. A record without entries makes the whole call
// fail, with the text written so far left in out.
bool LevelManage::ToJson(std::string& out) const {
    if (groups_.empty()) {
        return false;
    }
    out = "{\r\n";
    size_t left = groups_.size();
    for (const auto& group : groups_) {
        out += '"';
        out += group.first;
        out += "\":{\r\n";
        if (!group.second->ToJson(out, ':')) {
            return false;
        }
        // The comma matters to ToLevel: "}," announces another group, and a bare "}" ends the
        // reading.
        out += --left != 0 ? "},\r\n" : "}\r\n";
    }
    out += '}';
    return true;
}

// Reads line by line in two states: expectGroup waits for a header such as "name":{ and otherwise
// each line is a pair for current. End of data without a closing brace also counts as success.
bool LevelManage::ToLevel(hostkit::Data bytes) {
    if (bytes.isNull()) {
        return false;
    }
    // The reader holds the file key: it unscrambles the copy once, in place.
    XMemFile reader;
    reader.OpenMemFile(bytes.bytes(), static_cast<unsigned>(bytes.size()), true);
    Levels* current = nullptr;
    std::string currentName;
    bool expectGroup = true;
    int lineNumber = 0;
    unsigned char* raw = nullptr;
    while (reader.MemReadString(&raw, false)) {
        ++lineNumber;
        const std::string line(reinterpret_cast<const char*>(raw));
        // compare clamps its count to the line, so short and empty lines are fine here.
        if (line.compare(0, 2, "//") == 0 || line.compare(0, 1, ";") == 0 ||
            line.compare(0, 1, "{") == 0) {
            continue;
        }
        // Must be tested before the bare "}", which would match this line too and stop after the
        // first group.
        if (line.compare(0, 2, "},") == 0) {
            current = nullptr;
            expectGroup = true;
            continue;
        }
        // The last group's own brace ends the reading; the outer one after it is not needed.
        if (line.compare(0, 1, "}") == 0) {
            return true;
        }
        if (expectGroup) {
            const size_t open = line.find('"');
            // In "hp":{ the name runs from after the first quote to the quote before the colon.
            // Without any quote, close becomes npos as well.
            const size_t close = open == std::string::npos ? open : line.find("\":", open + 1);
            if (close != std::string::npos) {
                currentName = line.substr(open + 1, close - open - 1);
                auto record = std::make_unique<Levels>();
                record->setObfuscate(obfuscate_ != 0);
                // Taken before tryEmplace moves the record into the map; the map then owns it and
                // current only borrows.
                current = record.get();
                if (!groups_.tryEmplace(currentName, record)) {
                    tool::Anerror(NKTFormat(scripterror::kE5, lineNumber, currentName.c_str()), "");
                    return false;
                }
                expectGroup = false;
                continue;
            }
        }
        // Also reached when a header was expected but the line is not one; the error then carries
        // the name of the group before.
        if (current == nullptr) {
            tool::Anerror(NKTFormat(scripterror::kE4, lineNumber, currentName.c_str()), "");
            return false;
        }
        if (!current->ToLevel(line)) {
            tool::Anerror(NKTFormat(scripterror::kE2, lineNumber, line.c_str()), "");
            return false;
        }
    }
    return true;
}
