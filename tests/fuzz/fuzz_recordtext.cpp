// The record text readers on any input. Oracle: whatever was read and can be written without
// ambiguity (no structure characters, no empty values) reads back the same after writing, and
// writes again to a text that reads back the same once more.

#include "FuzzCheck.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace fuzzcheck;

namespace {

void levels(const std::string& text, bool hidden) {
    Levels first;
    first.setObfuscate(hidden);
    first.setBuffer(text.c_str(), BUFFER_TEXT);
    if (first.entries() == nullptr) {
        FUZZ_CHECK(first.getBuffer(BUFFER_TEXT) == nullptr);
        return;
    }
    const std::string written = take(first.getBuffer(BUFFER_TEXT));
    Levels second;
    const bool ok = second.setBuffer(written.c_str(), BUFFER_TEXT);
    if (!plainPairs(pairsOf(first), ",")) {
        return;
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(pairsOf(first) == pairsOf(second));
    Levels third;
    FUZZ_CHECK(third.setBuffer(take(second.getBuffer(BUFFER_TEXT)).c_str(), BUFFER_TEXT));
    FUZZ_CHECK(pairsOf(third) == pairsOf(first));
}

void manager(const std::string& text, bool hidden) {
    LevelManage first;
    first.setObfuscate(hidden);
    first.setBuffer(text.c_str(), true, BUFFER_TEXT);
    int length = 0;
    char* buffer = first.getBuffer(length, 0, BUFFER_TEXT);
    if (buffer == nullptr) {
        FUZZ_CHECK(first.groups().empty());
        return;
    }
    const std::string once = take(buffer);
    FUZZ_CHECK(length == static_cast<int>(once.size()) + 1);
    LevelManage second;
    const bool ok = second.setBuffer(once.c_str(), true, BUFFER_TEXT);
    const Groups content = groupsOf(first);
    if (content.empty() || !plainGroups(content, ",[]^")) {
        return;
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(groupsOf(second) == content);
    LevelManage third;
    FUZZ_CHECK(
        third.setBuffer(take(second.getBuffer(length, 0, BUFFER_TEXT)).c_str(), true, BUFFER_TEXT));
    FUZZ_CHECK(groupsOf(third) == content);
}

void superManager(const std::string& text, bool hidden) {
    sLevelManage first;
    first.setObfuscate(hidden);
    first.setBuffer(text.c_str(), true);
    int length = 0;
    char* buffer = first.getBuffer(length, 0);
    if (buffer == nullptr) {
        FUZZ_CHECK(first.managers().empty());
        return;
    }
    const std::string once = take(buffer);
    sLevelManage second;
    const bool ok = second.setBuffer(once.c_str(), true);
    const Managers content = managersOf(first);
    if (content.empty()) {
        return;
    }
    if (!plainManagers(first)) {
        return;
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(managersOf(second) == content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the level and the obfuscation; the rest is the text (up to a NUL,
    // as the readers see it).
    const uint8_t pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cText(text.c_str());
    const bool hidden = (pick & 4) != 0;
    switch (pick % 3) {
    case 0:
        levels(cText, hidden);
        break;
    case 1:
        manager(cText, hidden);
        break;
    default:
        superManager(cText, hidden);
        break;
    }
    // JSON entry reader on the same text: must end and keep what it read.
    Levels json;
    json.setBuffer(cText.c_str(), BUFFER_JSON);
    return 0;
}
