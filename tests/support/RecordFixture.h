#pragma once
// Game records for the records screens, written with the game's own writer
// (cIndexManger::SaveIndex) the way the room entry and the table controller write them; the start
// times are then set in the stored index, since the writer stamps the wall time.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "DBConfig/cIndexManger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace recordtest {

inline const char* const kIndexSuffix = "GameIndexData.db";

struct Round {
    int number;
    std::string line; // the result line as the table controller builds it
};

struct Room {
    std::string mode;
    std::string room;
    std::string master;
    int time;
    std::vector<Round> rounds;
};

// The record key each room got, in the order given.
inline std::vector<std::string> writeRooms(cIndexManger& index, const std::string& user,
                                           const std::vector<Room>& rooms) {
    std::vector<std::string> keys;
    std::map<std::string, int> times;
    for (const Room& r : rooms) {
        EXPECT_TRUE(index.SaveIndex(user, r.mode, r.room, false, "NULL", 1, "NULL", kIndexSuffix));
        for (const Round& round : r.rounds) {
            EXPECT_TRUE(index.SaveIndex(user, r.mode, r.room, true, r.master, round.number,
                                        round.line, kIndexSuffix));
        }
        int highest = 0;
        keys.push_back(index.getRoomList(r.mode)->getRoomNum(r.room, highest));
        times[r.mode + "/" + keys.back()] = r.time;
    }
    // The start times, slot by slot.
    const std::string name = user + "." + kIndexSuffix;
    LevelManage stored;
    EXPECT_TRUE(stored.loadScript2(name, true));
    for (const auto& [mode, group] : stored.groups()) {
        for (int n = 1; !group->getStrValue("roomNum" + std::to_string(n)).empty(); ++n) {
            auto it = times.find(mode + "/" + group->getStrValue("roomNum" + std::to_string(n)));
            if (it != times.end())
                group->changeStrValue("time" + std::to_string(n), std::to_string(it->second));
        }
    }
    EXPECT_TRUE(stored.SaveToFile(name, true));
    return keys;
}

// A result line of the table controller's form: round, master, then name and score per player,
// each followed by one space.
inline std::string line(int round, const std::string& master,
                        const std::vector<std::pair<std::string, int>>& scores) {
    std::string out = std::to_string(round) + " " + master + " ";
    for (const auto& [name, score] : scores)
        out += name + " " + std::to_string(score) + " ";
    return out;
}

// A fixed time zone for the test, put back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

} // namespace recordtest
