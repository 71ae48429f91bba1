/*
 * Files one mode's records in rooms_, which the first insert or load creates, so a lookup before
 * that finds nothing. insertData and LoadIndex put scripts in under their record keys, and newest
 * picks the current record by the number sequenceOf reads out of each key.
 */
#include "DBConfig/RoomList.h"

#include <climits>

namespace {

// The part of a record key before its first "#"; "" when "#" is missing or stands first.
std::string roomOf(const std::string& key) {
    size_t hash = key.find('#');
    return (hash == std::string::npos || hash == 0) ? std::string() : key.substr(0, hash);
}

} // namespace

std::string RoomList::plainLine(std::string text) {
    for (char& c : text) {
        if (c == '=' || c == ';' || c == '[' || c == ']' || c == '\r' || c == '\n')
            c = '_';
    }
    return text;
}

int RoomList::sequenceOf(const std::string& key) {
    size_t hash = key.find('#');
    if (hash == std::string::npos || hash == 0)
        return 0;
    // Reading stops at the first character that is no digit, so "12#3#1" gives 3 and "12#x" gives
    // 0. The check inside the loop caps the result at INT_MAX before n itself can overflow.
    long long n = 0;
    for (size_t i = hash + 1; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
        n = n * 10 + (key[i] - '0');
        if (n > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(n);
}

std::string RoomList::getRoomNum(int& highest) {
    return newest(nullptr, highest);
}

std::string RoomList::getRoomNum(const std::string& room, int& highest) {
    return newest(&room, highest);
}

std::string RoomList::newest(const std::string* room, int& highest) const {
    highest = 0;
    std::string best;
    if (!rooms_)
        return best;
    for (const auto& entry : rooms_->managers()) {
        int n = sequenceOf(entry.first);
        // Because highest starts at 0, keys without a usable number never win. Of "5#2", "7#3" and
        // "5", room "5" gets "5#2", and a null room gets "7#3".
        if (n > highest && (room == nullptr || roomOf(entry.first) == *room)) {
            highest = n;
            best = entry.first;
        }
    }
    return best;
}

bool RoomList::insertData(std::string key, int round, std::string data) {
    if (!rooms_)
        rooms_ = std::make_unique<sLevelManage>();
    LevelManage* room = rooms_->getLevels(key);
    if (room == nullptr) {
        room = new LevelManage;
        rooms_->insert(key, room);
    }
    const std::string name = std::to_string(round);
    Levels* group = room->getLevels(name);
    if (group == nullptr) {
        group = new Levels;
        group->setObfuscate(room->getObfuscate());
        room->insert(name, group);
    }
    data = plainLine(data);
    // A result of 0 means the round already has a line. That line stays unless it is the
    // placeholder "NULL", so sending a round twice cannot change a real result.
    if (group->insert("Data", data) == 0 && group->getStrValue("Data") == "NULL" && data != "NULL")
        group->changeStrValue("Data", data);
    return true;
}

bool RoomList::LoadIndex(std::string key, std::string fileName, bool writable) {
    auto room = std::make_unique<LevelManage>();
    if (!room->loadScript2(fileName, writable))
        return false;
    if (!rooms_)
        rooms_ = std::make_unique<sLevelManage>();
    // Two records can only share a key in a damaged index; keep both under distinct keys.
    while (rooms_->getLevels(key) != nullptr)
        key += "#1";
    // The extra "#1" does not disturb the numbering: "5#2#1" still counts as room 5, number 2.
    rooms_->insert(key, room.release());
    return true;
}

LevelManage* RoomList::getRoom(const std::string& key) const {
    return rooms_ ? rooms_->getLevels(key) : nullptr;
}
