/*
 * Checks file names, saves and loads whole files through hostkit, and prepares texts for display
 * and error reports. Saving and loading both let getPath replace the plain name with a full path,
 * under the writable folder or wherever hostkit finds the file.
 */
#include "Basic/tool.h"

#include "Basic/TextCut.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"

#include <memory>

namespace tool {

bool isSafeFileName(const std::string& name) {
    // "." names the folder itself, not a file in it.
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not count as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') {
            return false;
        }
    }
    // A drive-letter name ("C:x") is absolute on the platforms that have drives.
    return !(name.size() >= 2 && name[1] == ':');
}

bool isSafeRelativePath(const std::string& name) {
    size_t start = 0;
    for (;;) {
        const size_t end = name.find('/', start);
        // Each piece between slashes must be a valid file name. An empty piece is not, so a
        // leading, trailing or doubled '/' refuses the whole path, while "a/b.txt" passes as "a"
        // and "b.txt".
        if (!isSafeFileName(name.substr(start, end == std::string::npos ? end : end - start))) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

void getPath(std::string& name, bool writable) {
    auto& files = hostkit::Files::get();
    name = writable ? files.writablePath() + name : files.fullPath(name);
}

bool saveToFlie(std::string name, unsigned char* data, int length) {
    // Takes the buffer over at once, so it is freed on refusal too. It must come from new[], and
    // the caller may not use it after the call.
    const std::unique_ptr<unsigned char[]> owned(data);
    if (length < 0 || (data == nullptr && length > 0) || !isSafeFileName(name)) {
        return false;
    }
    // Must follow the name check, which refuses any '/' and so would reject a full path.
    getPath(name, true);
    return hostkit::Files::get().writeWhole(name, data, static_cast<size_t>(length));
}

bool LoadToFlie(std::string name, hostkit::Data& out, bool writable) {
    getPath(name, writable);
    out = name.empty() ? hostkit::Data() : hostkit::Files::get().readAll(name);
    return !out.isNull();
}

std::string getReallyString(std::string name) {
    // Only the part before '#' is shown: "Bob#12" gives "Bob", but "#12" stays whole, as
    // jumpString does not split at position 0.
    std::string shown = jumpString(name, '#');
    const size_t size = shown.size();
    size_t at = 0;
    int counted = 0;
    while (at < size) {
        const auto lead = static_cast<unsigned char>(shown[at]);
        if (lead >= 0x80 && lead <= 0xBF) {
            ++at; // a stray continuation byte is no character
            continue;
        }
        // Tested when a seventh character begins, so six characters come back without dots and
        // "abcdefg" becomes "abcdef...".
        if (counted == 6) {
            return shown.substr(0, at) + "...";
        }
        size_t width = 1;
        if (lead >= 0xF0) {
            width = 4;
        } else if (lead >= 0xE0) {
            width = 3;
        } else if (lead >= 0xC0) {
            width = 2;
        }
        // A sequence cut off at the end of the text counts as one character, and at stops at size.
        at = size - at < width ? size : at + width;
        ++counted;
    }
    return shown;
}

// Only the exact text "false" gives false; "", "0" and "False" give true.
bool sFalseTofalse(std::string text) {
    return text != "false";
}

void Anerror(std::string message, std::string line) {
    hostkit::log("error = %s\r\nLine = %s ", message.c_str(), line.c_str());
    hostkit::messageBox(message, "");
}

} // namespace tool
