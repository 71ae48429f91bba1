#pragma once
// The player store: the player tables the game servers send with each login answer, kept until
// the next one. Tables used: "userdb" (group "userdb": "name", "pid", "Id", "Gold", "Card",
// "TotalPoint", "SeatPos", "roomNumber", "RoomMode" and the rest of the answer) and "playerdb".
// Main thread only.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CilentComm/SocketClient/cPack.h"

#include <memory>
#include <string>

class dataSql : public cPack {
public:
    dataSql();
    virtual ~dataSql();
    dataSql(const dataSql&) = delete;
    dataSql& operator=(const dataSql&) = delete;

    // Releases the old tables and takes the new ones (null leaves the store empty); then copies
    // "name", "pid" and "Id" of "userdb" / "userdb" into account, pid and user id when that
    // group exists. Handing in the tables already held keeps them. 1.
    int insert(sLevelManage* tables);
    // Puts one table into the store under name, taking ownership: the store is made on first
    // use, and a table already held under that name is freed first. The stored table, or null
    // when none is given.
    LevelManage* insert(const std::string& name, LevelManage* table);
    // The group of a table; null when the store, the table or the group is missing. Borrowed
    // until the next insert.
    Levels* getLevel(const std::string& table, const std::string& group) const;
    sLevelManage* getTables() const { return tables_.get(); }

protected:
    // Where insert copies the identity to.
    virtual void takeIdentity(const std::string& account, const std::string& pid,
                              const std::string& userId) = 0;
    // Drops the tables (the owner's destructor).
    void releaseTables() { tables_.reset(); }

private:
    std::unique_ptr<sLevelManage> tables_;
};
