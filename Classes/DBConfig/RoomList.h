#pragma once
// The room record files of one game mode in memory, each under its record key "<room>#<k>".

#include "Basic/LevelManage.h"
#include "Basic/sLevelManage.h"

#include <memory>
#include <string>

class RoomList {
public:
    RoomList() = default;
    RoomList(const RoomList&) = delete;
    RoomList& operator=(const RoomList&) = delete;

    // The key with the highest sequence number above 0, and that number; "" and 0 when none.
    std::string getRoomNum(int& highest);
    // The same among the keys of one room number: the room's current record.
    std::string getRoomNum(const std::string& room, int& highest);
    // Stores a round's result line; a stored line is replaced only while it is "NULL".
    bool insertData(std::string key, int round, std::string data);
    // Reads a room file and files it under key (key + "#1" ... when taken); false when unreadable.
    bool LoadIndex(std::string key, std::string fileName, bool writable);
    // The room file of a key (borrowed) or null.
    LevelManage* getRoom(const std::string& key) const;

    // The sequence number after the first "#" of a record key; 0 without one.
    static int sequenceOf(const std::string& key);
    // The text with "=", ";", "[", "]", CR and LF replaced by "_": result lines and names hold
    // outside input, and the script format has no escaping.
    static std::string plainLine(std::string text);

private:
    // The key with the highest sequence number, among the keys of *room when room is not null.
    std::string newest(const std::string* room, int& highest) const;

    std::unique_ptr<sLevelManage> rooms_;
};
