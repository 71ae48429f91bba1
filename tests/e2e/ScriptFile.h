#pragma once
// A script file as the game stores one: CR LF line ends, "[OVER]" last, scrambled with the file
// key. putScript writes it, making the folders on the way.

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"
#include "hostkit/files/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace e2etest {

// The stored bytes of a script's source text.
inline std::string scriptBytes(const std::string& source) {
    std::string text;
    for (char c : source)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text += "[OVER]";
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]), static_cast<int>(text.size()),
                       &key);
    return text;
}

inline void putScript(const std::string& path, const std::string& source) {
    const std::string text = scriptBytes(source);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(hostkit::Files::get().writeWhole(path, text.data(), text.size())) << path;
}

} // namespace e2etest
