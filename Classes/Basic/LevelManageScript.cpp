// The file form of a record manager: script files.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTFormat.h"
#include "Basic/ScriptErrors.h"
#include "Basic/TextCut.h"
#include "Basic/XMemFile.h"
#include "Basic/tool.h"
#include "hostkit/files/Files.h"

namespace {

// Blanks before the first "=" and the run of blanks right after it go; the value keeps the rest.
std::string dropKeyBlanks(const std::string& line) {
    // For example, " hp = 1 0;" becomes "hp=1 0;". A line without "=" loses all its blanks. Only
    // the space character counts, not tabs.
    const size_t equals = line.find('=');
    std::string out;
    out.reserve(line.size());
    const size_t keyEnd = equals == std::string::npos ? line.size() : equals;
    for (size_t i = 0; i < keyEnd; ++i) {
        if (line[i] != ' ') {
            out.push_back(line[i]);
        }
    }
    if (equals == std::string::npos) {
        return out;
    }
    out.push_back('=');
    size_t at = equals + 1;
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    out.append(line, at, std::string::npos);
    return out;
}

// Answers false so that a caller can report and leave in one statement.
bool fail(const std::string& text) {
    tool::Anerror(text, "");
    return false;
}

} // namespace

// Adds the blocks of a script to the groups present. "[name]" opens a block, the "name=value;"
// lines after it fill it, and "[end]" closes it. On failure the blocks and pairs read so far stay.
bool LevelManage::analysis(hostkit::Data bytes) {
    if (bytes.isNull()) {
        return false;
    }
    // The reader holds the file key: it unscrambles the copy once, in place.
    XMemFile reader;
    reader.OpenMemFile(bytes.bytes(), static_cast<unsigned>(bytes.size()), true);

    std::string blockName;
    bool blockOpen = false;
    int lineNumber = 0;
    unsigned char* raw = nullptr;
    while (reader.MemReadString(&raw, false)) {
        ++lineNumber;
        std::string line(reinterpret_cast<const char*>(raw));
        if (line.compare(0, 2, "//") == 0 || line.compare(0, 1, ";") == 0) {
            continue;
        }
        // Nothing after this mark is read, and a block still open is accepted. A script without
        // the mark ends with its data.
        if (line.compare(0, 6, "[OVER]") == 0) {
            return true;
        }
        const std::string tag = mid(line, '[', ']', true);
        if (tag == "end") {
            if (!blockOpen) {
                return fail(NKTFormat(scripterror::kE1, lineNumber));
            }
            blockOpen = false;
            continue;
        }
        if (!tag.empty()) {
            blockName = tag;
            auto record = std::make_unique<Levels>();
            record->setObfuscate(obfuscate_ != 0);
            // A name must be new to the whole manager, so analysing the same script twice without
            // clear() fails here.
            if (!groups_.tryEmplace(tag, record)) {
                return fail(NKTFormat(scripterror::kE5, lineNumber, tag.c_str()));
            }
            blockOpen = true;
            continue;
        }
        // blockName outlives "[end]", so a pair after it still finds its block and is stored
        // before the blockOpen test below rejects the line.
        Levels* block = getLevels(blockName);
        if (block == nullptr) {
            return fail(NKTFormat(scripterror::kE4, lineNumber, blockName.c_str()));
        }
        std::string rest = dropKeyBlanks(line);
        const std::string name = jumpString(rest, '=');
        const std::string value = remove(jumpString(rest, '='), ';');
        if (block->insert(name, value) == 0) {
            return fail(NKTFormat(scripterror::kE2, lineNumber, name.c_str()));
        }
        if (!blockOpen) {
            return fail(NKTFormat(scripterror::kE3, lineNumber));
        }
    }
    return true;
}

// name is replaced by the path from getPath, which the caller sees. The groups present are kept,
// not cleared.
bool LevelManage::loadScript(std::string& name, bool writable) {
    tool::getPath(name, writable);
    if (name.empty()) {
        return false;
    }
    hostkit::Data bytes = hostkit::Files::get().readAll(name);
    if (bytes.isNull()) {
        return false;
    }
    return analysis(std::move(bytes));
}

// Takes the name by value, so the caller's string stays as it was and a temporary will do.
bool LevelManage::loadScript2(std::string name, bool writable) {
    return loadScript(name, writable);
}

// Writes the form analysis reads, such as "[a]", "hp=10;", "[end]" and "[OVER]" on separate lines.
// A group without a map still gets its header and "[end]".
std::string LevelManage::scriptText() const {
    std::string text;
    for (const auto& group : groups_) {
        text += '[';
        text += group.first;
        text += "]\r\n";
        if (const Levels::EntryMap* entries = group.second->entries()) {
            for (const auto& entry : *entries) {
                text += entry.first;
                text += '=';
                text += entry.second.read();
                text += ";\r\n";
            }
        }
        text += "[end]\r\n";
    }
    text += "[OVER]";
    return text;
}

bool LevelManage::SaveToFile(std::string name, bool scramble) const {
    // Checked before getPath turns the bare name into a path.
    if (!tool::isSafeFileName(name)) {
        return false;
    }
    std::string text = scriptText();
    // Works in place on the local text, which is never empty because "[OVER]" is always there.
    // analysis undoes it with the same file key.
    if (scramble) {
        tool::EncryptData key = keys::fileKey();
        tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]),
                           static_cast<int>(text.size()), &key);
    }
    tool::getPath(name, true);
    return hostkit::Files::get().writeWhole(name, text.data(), text.size());
}
