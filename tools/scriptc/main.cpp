// scriptc SOURCE OUT
// Reads a clear script source (LF or CR LF line ends), checks it with the game's own parser and
// writes it with the game's own writer: CR LF line ends, "[OVER]" last, scrambled with the file
// key. The written file is read back and compared, so the pack never holds a file the game would
// read differently from its source.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTToolsEncrypt.h"
#include "hostkit/base/Data.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int fail(const std::string& source, const std::string& why) {
    std::fprintf(stderr, "scriptc: %s: %s\n", source.c_str(), why.c_str());
    return 1;
}

// Source lines joined with CR LF and ended by "[OVER]": without it a final line end would read
// as an empty key line after "[end]".
std::string normalise(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    lines.push_back(line);
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    std::string out;
    for (const std::string& l : lines) {
        if (!out.empty())
            out += "\r\n";
        out += l;
    }
    if (lines.empty() || lines.back().compare(0, 6, "[OVER]") != 0)
        out += out.empty() ? "[OVER]" : "\r\n[OVER]";
    return out;
}

// Same groups, keys and values in both managers.
bool sameContent(const LevelManage& a, const LevelManage& b, std::string& difference) {
    if (a.groups().size() != b.groups().size()) {
        difference = "the number of blocks differs";
        return false;
    }
    for (const auto& [name, record] : a.groups()) {
        const Levels* other = b.getLevels(name);
        if (other == nullptr) {
            difference = "block [" + name.str() + "] is missing";
            return false;
        }
        const Levels::EntryMap* mine = record->entries();
        const Levels::EntryMap* theirs = other->entries();
        size_t n = mine ? mine->size() : 0;
        size_t m = theirs ? theirs->size() : 0;
        if (n != m) {
            difference = "block [" + name.str() + "] has a different number of keys";
            return false;
        }
        if (mine == nullptr)
            continue;
        for (const auto& entry : *mine) {
            const std::string& key = entry.first;
            if (theirs->count(key) == 0 || record->finds(key) != other->finds(key)) {
                difference = "key " + key + " of block [" + name.str() + "] reads back differently";
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scriptc SOURCE OUT\n");
        return 2;
    }
    const std::string source = argv[1];
    // The parser reports script errors through the engine log; show them here.
    hostkit::setLogSink(
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });

    hostkit::Files& files = hostkit::Files::get();
    const std::string text = files.readText(fs::absolute(source).string());
    if (text.empty())
        return fail(source, "missing, unreadable or empty");
    if (text.find('\0') != std::string::npos)
        return fail(source, "holds a NUL byte, which ends a script file early");

    // The output folder becomes the writable folder, which is where the writer puts its files.
    const fs::path out = fs::absolute(argv[2]);
    files.setWritablePath(out.parent_path().string());
    const std::string name = out.filename().string();

    std::string clear = normalise(text);
    std::vector<unsigned char> bytes(clear.begin(), clear.end());
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(bytes.data(), static_cast<int>(bytes.size()), &key);

    LevelManage script;
    if (!script.analysis(hostkit::Data(std::move(bytes))))
        return fail(source, "does not parse as a script");
    if (!script.SaveToFile(name, true))
        return fail(source, "cannot write " + out.string());

    LevelManage check;
    std::string difference;
    if (!check.loadScript2(name, true) || !sameContent(script, check, difference)) {
        files.remove(out.string());
        return fail(source, "the written file does not read back: " + difference);
    }
    return 0;
}
