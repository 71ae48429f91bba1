/*
 * Keeps a player's last games in a ring of text files and reads them back as lines of fields.
 * Starting a game moves the end slot on and overwrites the file there; later lines are appended to
 * that same slot, so newRecord has to come before recordOneData. Reading walks from the begin slot
 * to the end slot into records_, which GameRecord shows. The player id is looked up on each call,
 * while records_ keeps its content until it is read again.
 */
#include "CommonUIFile/GameRecordData.h"

#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "CommonUIFile/GameRecord.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "playerdb/cPlayer.h"

#include <cstdio>

namespace {

int next(int slot) {
    return slot >= GameRecordData::kSlots ? 1 : slot + 1;
}

} // namespace

GameRecordData::GameRecordData() : Singleton<GameRecordData>(this) {}

GameRecordData::~GameRecordData() {
    records_.clear();
}

std::string GameRecordData::getPlayerID() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr;
    const std::string id = user ? user->getStrValue("Id") : "";
    return id.empty() ? "000000" : id;
}

// Just the lower bound is mended here; a stored slot above kSlots passes through and is turned
// away by readFromFile and writeSlot.
int GameRecordData::getBegin() {
    const int slot = hostkit::Settings::get().getInt(getPlayerID() + "BeginRecordNum", 1);
    return slot <= 0 ? 1 : slot;
}

int GameRecordData::getEnd() {
    const int slot = hostkit::Settings::get().getInt(getPlayerID() + "EndRecordNum", 1);
    return slot <= 0 ? 1 : slot;
}

void GameRecordData::setBegin(int slot) {
    hostkit::Settings::get().setInt(getPlayerID() + "BeginRecordNum", slot <= 0 ? 1 : slot);
}

void GameRecordData::setEnd(int slot) {
    hostkit::Settings::get().setInt(getPlayerID() + "EndRecordNum", slot <= 0 ? 1 : slot);
}

// From begin 1, end 5 the end wraps to 1, meets begin and pushes it to 2, giving up the oldest
// game. With nothing stored both read as 1, so the first game goes to slot 2.
int GameRecordData::calNext() {
    int begin = getBegin();
    const int end = next(getEnd());
    if (end == begin)
        begin = next(end);
    setBegin(begin);
    setEnd(end);
    hostkit::Settings::get().flush();
    return end;
}

int GameRecordData::calLast() {
    return 0;
}

std::string GameRecordData::getRecordFileName(int slot) {
    return getPlayerID() + "_" + NKTFormat("%04d", slot) + ".conf";
}

// The id becomes part of a path, so a name that fails the check gives "", on which neither reading
// nor writing opens a file.
std::string GameRecordData::pathOf(int slot) {
    const std::string name = getRecordFileName(slot);
    // The id comes from the login server.
    if (!tool::isSafeFileName(name))
        return "";
    return hostkit::Files::get().writablePath() + name;
}

std::string GameRecordData::readFromFile(int slot) {
    if (slot < 1 || slot > kSlots)
        return "";
    const std::string path = pathOf(slot);
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "";
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

void GameRecordData::writeSlot(int slot, const std::string& text, const char* mode) {
    // Pointers stored outside the ring would write a file nothing reads.
    if (slot < 1 || slot > kSlots)
        return;
    const std::string path = pathOf(slot);
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), mode);
    if (file == nullptr)
        return; // an unopenable file is skipped
    // With an empty text the open itself does the work: mode "w+" has already cut the file to
    // nothing.
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The empty text is turned away before calNext, so it cannot use up a slot and push out an old
// game.
void GameRecordData::newRecord(std::string text) {
    if (text.empty())
        return;
    text += '\n';
    writeSlot(calNext(), text, "wb+");
}

void GameRecordData::recordOneData(std::string text) {
    if (text.empty())
        return;
    text += '\n';
    writeSlot(getEnd(), text, "ab+");
}

void GameRecordData::removeLastRecord() {
    writeSlot(getEnd(), "", "w+");
}

std::vector<std::string> GameRecordData::parseData(const std::string& text) {
    return GameRecord::parseData(text);
}

// "a b", an empty line and "c" give two entries. A line of spaces alone is kept as an entry
// without fields, so readers must test for that.
std::vector<std::vector<std::string>> GameRecordData::parseFile(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(parseData(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

void GameRecordData::readAllData() {
    records_.clear();
    const int begin = getBegin();
    const int end = getEnd();
    // Begin 4 and end 2 give 4, 5, 1, 2. Equal slots give none: calNext never leaves them equal,
    // so that is the state before a first game.
    std::vector<int> slots;
    if (begin < end) {
        for (int s = begin; s <= end; ++s)
            slots.push_back(s);
    } else if (end < begin) {
        for (int s = begin; s <= kSlots; ++s)
            slots.push_back(s);
        for (int s = 1; s <= end; ++s)
            slots.push_back(s);
    }
    for (int slot : slots) {
        const std::string text = readFromFile(slot);
        if (!text.empty())
            records_[static_cast<int>(records_.size()) + 1] = parseFile(text);
    }
}

// Unlike readAllData, this adds an entry even when the file is empty or missing; GameRecord passes
// over it for having fewer than two lines.
void GameRecordData::addNewData() {
    records_[static_cast<int>(records_.size()) + 1] = parseFile(readFromFile(getEnd()));
}
