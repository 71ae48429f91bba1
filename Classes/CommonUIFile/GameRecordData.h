#pragma once
// The older store of game records: a ring of five plain text files per player in the writable
// folder ("<id>_0001.conf" to "<id>_0005.conf"), the oldest and newest slot kept in the settings
// store. Line 1 of a file: player count, room number, time text, game id, master; every further
// line one round's result line. Nothing in the game writes these files or shows them.

#include "CConfig/Singleton.h"

#include <map>
#include <string>
#include <vector>

class GameRecordData : public Singleton<GameRecordData> {
public:
    static constexpr int kSlots = 5;

    // Game number (1 up) to the game's lines, each cut into its fields.
    using Records = std::map<int, std::vector<std::vector<std::string>>>;

    GameRecordData();
    ~GameRecordData();
    GameRecordData(const GameRecordData&) = delete;
    GameRecordData& operator=(const GameRecordData&) = delete;

    // "Id" of the player's "userdb"; "000000" when it is empty.
    std::string getPlayerID();
    // The oldest and the newest slot; a stored value of 0 or less reads, and is written, as 1.
    int getBegin();
    int getEnd();
    void setBegin(int slot);
    void setEnd(int slot);
    // Moves the newest slot on, pushing the oldest along when the ring is full; the new end.
    int calNext();
    int calLast();
    std::string getRecordFileName(int slot);
    // The whole text of a slot's file; "" when missing or for a slot outside 1 to 5.
    std::string readFromFile(int slot);
    // A new game in the next slot, and a line added to the newest one; empty texts are ignored.
    void newRecord(std::string text);
    void recordOneData(std::string text);
    // Empties the newest slot's file; the slots stay.
    void removeLastRecord();

    static std::vector<std::string> parseData(const std::string& text);
    // Non-empty lines, each cut into its fields.
    static std::vector<std::vector<std::string>> parseFile(const std::string& text);
    // The records from every slot of the ring, oldest first.
    void readAllData();
    // The newest slot's game as the next game number.
    void addNewData();

    const Records& getRecords() const { return records_; }

private:
    // The full path of a slot's file; "" when the player id cannot name a file.
    std::string pathOf(int slot);
    void writeSlot(int slot, const std::string& text, const char* mode);

    Records records_;
};
