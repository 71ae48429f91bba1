#pragma once
// The seat registry of the room being played: one record per seated player, keyed by account,
// each made as a copy of the template group "oneRoomType". The copy table mirrors the current
// one, except that removals touch the current table only, so the final result of a dissolved
// room can still be built from it. Main thread only.
//
// Record keys: "SeatNum", "NickName", "head", "Master" ("true"/"false"), "Online" (0 offline,
// 1 present, 2 gone), "TotalPoint", "LastTotalPoint", "TRPToNow", "SartType", "StartType",
// "SelectHorse", "HorseSuit", "HorsePoint", "MchState" and whatever else the servers send.
// "Table order" is the tables' own (hash) order.

#include "Basic/LevelManage.h"
#include "playerdb/cPlayer.h"

#include <memory>
#include <string>

class cPlayer::SeatManager {
public:
    // The template source is borrowed (the "dataStructure" script); null makes every new
    // record fail.
    explicit SeatManager(LevelManage* templates);
    ~SeatManager();
    SeatManager(const SeatManager&) = delete;
    SeatManager& operator=(const SeatManager&) = delete;

    // Makes or updates the account's record in both tables. 1; 0 when a record cannot be made
    // from the template.
    int insertPlayer(const std::string& account, const std::string& nickname,
                     const std::string& head, int seat, int totalPoint, bool owner);
    // Takes the given seat records as the current table and copies them into a new copy table;
    // then "LastTotalPoint" := "TRPToNow" for every record. False (with the internal-fault box)
    // when the copy fails, which includes a null table.
    bool insertPlayer(LevelManage* seats);

    // "SeatNum" of the account's record; LEVELS_NO_VALUE without one.
    int getSeatNum(const std::string& account) const;
    // Removes the account's record from the current table; false when absent.
    bool outPlayer(const std::string& account);
    // The account becomes the owner, the first owner in table order stops being one. False
    // (nothing changed) for an empty account or one without a record.
    bool setMaster(const std::string& account);
    // "NickName" of the first record whose "Master" is not "false"; "" when none.
    std::string getMaster() const;
    // The account and the "NickName" of the record whose "SeatNum" text is seatText; "" when none.
    std::string getUserID(const std::string& seatText) const;
    std::string getUserName(const std::string& seatText) const;
    // "SartType" := "true"/"false" when the record has that key.
    void SetReady(const std::string& account, bool ready);
    // False without a record; a missing "SartType" counts as ready.
    bool GetReady(const std::string& account) const;
    // "TotalPoint" of the record, 0 without one; SetScore writes it when present.
    int GetScore(const std::string& account) const;
    void SetScore(const std::string& account, int score);
    // "LastTotalPoint" from the copy table; 0 without copy table or record.
    int getLastTotalPoint(const std::string& account) const;
    // In both tables: "LastTotalPoint" changed, or inserted when the record lacks it.
    void setLastTotalPoint(const std::string& account, const std::string& value);
    void setLastTotalPoint(const std::string& account, int value);
    // In both tables, every non-zero "LastTotalPoint" and "TRPToNow" becomes 0.
    void clearLastTotalPoint();
    // Only when all three are above 0: in both tables "SelectHorse", "HorseSuit" and
    // "HorsePoint" changed or inserted.
    void setHorseInfo(const std::string& account, int selectHorse, int horseSuit, int horsePoint);

    // The account's record in the current table, or null.
    Levels* getPlayer(const std::string& account) const;
    LevelManage* getTable() const { return table_.get(); }
    LevelManage* getCopyTable() const { return copy_.get(); }

private:
    // The account's record in the table, made from the template when missing; null when that
    // fails.
    Levels* recordIn(LevelManage& table, const std::string& account);
    Levels* recordOf(const LevelManage* table, const std::string& account) const;
    const Levels* bySeatText(const std::string& seatText, std::string* account) const;

    std::unique_ptr<LevelManage> table_;
    LevelManage* templates_;
    std::unique_ptr<LevelManage> copy_;
};
