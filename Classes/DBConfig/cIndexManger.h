#pragma once
// The game-record index: per game mode, the records of the rooms the player stayed in, each with
// a room record file holding one result line per round. Both are scrambled script files in the
// writable folder: "<user>.<suffix>" and "<user>.<mode>-<room>#<k>.db".

#include "Basic/LevelManage.h"
#include "CConfig/Singleton.h"
#include "DBConfig/RoomList.h"

#include <memory>
#include <string>
#include <unordered_map>

class cIndexManger : public Singleton<cIndexManger> {
public:
    cIndexManger() : Singleton<cIndexManger>(this) {}
    cIndexManger(const cIndexManger&) = delete;
    cIndexManger& operator=(const cIndexManger&) = delete;

    // Starts a new record (round 1 without continueRecord) or adds to the room's current one,
    // then writes the room file and the index, each whole. True when both were written.
    bool SaveIndex(std::string userId, std::string mode, std::string room, bool continueRecord,
                   std::string master, int round, std::string data, std::string indexSuffix);
    // 1 when the index and every listed room file were read, 0 when the index could not be read
    // (the index in memory is then empty), -1 when a room file could not be read.
    int LoadIndex(std::string userId, std::string indexSuffix, bool writable);
    // One step of the newest-first walk over the records whose master is known. The caller keeps
    // *work between calls (starting with null) and deletes it at the end. Null when none is left.
    LevelManage* getRoomData(LevelManage** work, std::string& mode, std::string& roomKey,
                             std::string& master, int& time);
    // The "Data" line of round's group, and round + 1; "" (round unchanged) when there is none.
    std::string getDate(int& round, LevelManage* roomFile);

    // Borrowed views, for the screens and the tests.
    LevelManage* getIndex() const { return index_.get(); }
    RoomList* getRoomList(const std::string& mode) const;

private:
    using ModeMap = std::unordered_map<std::string, std::unique_ptr<RoomList>>;

    std::unique_ptr<ModeMap> modes_;
    std::unique_ptr<LevelManage> index_;
};
