// The sample pack holds every message template and configuration group the player model, the
// room logic and the table read, each key with a value a real table would use.

#include "Basic/LevelManage.h"
#include "DBConfig/DBConfig.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The strings are held by pointer, so whatever fills a Group must outlive it. The string literals
// in the calls below do.
struct Group {
    const char* name;
    std::vector<const char*> keys;
};

// The ASSERT checks leave just this helper: after a missing group the remaining groups are
// skipped, but the calling test runs on. A value of "0" passes, because the check is for non-empty
// text and not for a non-zero number.
void expectGroups(LevelManage* script, const std::vector<Group>& groups) {
    ASSERT_NE(script, nullptr);
    for (const Group& g : groups) {
        const Levels* group = script->getLevels(g.name);
        ASSERT_NE(group, nullptr) << g.name;
        for (const char* key : g.keys)
            EXPECT_FALSE(group->getStrValue(key).empty()) << g.name << " " << key;
    }
}

class SamplePack : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps googletest from running the test body, so the tests can use
    // db_ without checking the loads again.
    void SetUp() override {
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
    }
    // Members are built in the order they are declared, so the driver exists before db_ and is
    // destroyed after it.
    hktest::FrameDriver driver_;
    DBConfig db_;
};

TEST_F(SamplePack, RequestAndTableTemplates) {
    expectGroups(db_.getdatatoC(),
                 {{"User", {"name", "pass", "pid"}},
                  {"GameType", {"GameType"}},
                  {"JoinGameType", {"GameType", "Room"}},
                  {"GameNumberType",
                   {"GameNumber", "SelectHorse", "HorseSuit", "HorsePoint", "RoomMode", "head"}},
                  {"JoinRoom", {"roomNumber", "roomPassword", "head", "RoomMode"}}});
    expectGroups(db_.getdatatoS(),
                 {{"PublicMsgPak", {"Account"}},
                  {"PokerInfo", {"PokerSuit", "PokerPoint"}},
                  {"PokerSpecialType", {"SpecialType"}},
                  {"GameChatInfo", {"Account", "ChatID", "Sex"}},
                  {"oneRoomType",
                   {"SeatNum", "NickName", "head", "Master", "Online", "TotalPoint",
                    "LastTotalPoint", "TRPToNow", "StartType", "SartType", "UserID", "strIPAddr",
                    "SelectHorse", "HorseSuit", "HorsePoint"}}});
    // Left out on purpose: the table screen inserts the first arranging state it hears.
    EXPECT_EQ(db_.getdatatoS()->getLevels("oneRoomType")->getStrValue("MchState"), "");
    // The exact text matters here, since the seat registry counts a record whose "Master" is
    // anything but "false" as an owner.
    EXPECT_EQ(db_.getdatatoS()->getLevels("oneRoomType")->getStrValue("Master"), "false");
}

// Per table size: the size itself, three round choices with rising prices, a non-zero card price
// in gold (a divisor); the horse cards name card pictures.
TEST_F(SamplePack, RoomConfiguration) {
    LevelManage* config = db_.getHttpUpAutoSpript("config");
    expectGroups(config, {{"config", {"RoomMax", "GiveCard", "JiFen"}},
                          {"Card1", {"HorseSuit", "HorsePoint", "path"}},
                          {"Card2", {"HorseSuit", "HorsePoint", "path"}},
                          {"Card3", {"HorseSuit", "HorsePoint", "path"}}});
    EXPECT_EQ(config->getLevels("config")->getIntValue("RoomMax"), 4);
    // The group name is built from the size: mode 3 reads "config3" and expects its "RoomMax" to
    // be 3. The upper end of the loop matches the "RoomMax" of 4 checked above, so a larger table
    // needs both changed.
    for (int mode = 2; mode <= 4; ++mode) {
        const Levels* group = config->getLevels("config" + std::to_string(mode));
        ASSERT_NE(group, nullptr) << mode;
        EXPECT_EQ(group->getIntValue("RoomMax"), mode);
        EXPECT_GT(group->getIntValue("oneCard2Gold"), 0);
        // Starting from 0 also forces the first choice to be positive. The comparison is strict,
        // so rounds of 4, 8, 8 would fail at choice 3.
        int lastRounds = 0, lastCards = 0;
        for (int choice = 1; choice <= 3; ++choice) {
            const int rounds = group->getIntValue("Round" + std::to_string(choice));
            const int cards = group->getIntValue("NeedCard" + std::to_string(choice));
            EXPECT_GT(rounds, lastRounds) << mode << " " << choice;
            EXPECT_GT(cards, lastCards) << mode << " " << choice;
            lastRounds = rounds;
            lastCards = cards;
        }
    }
    for (const char* card : {"Card1", "Card2", "Card3"}) {
        const Levels* group = config->getLevels(card);
        EXPECT_GE(group->getIntValue("HorseSuit"), 1);
        EXPECT_LE(group->getIntValue("HorseSuit"), 4);
        EXPECT_GE(group->getIntValue("HorsePoint"), 2);
        EXPECT_LE(group->getIntValue("HorsePoint"), 14);
        // With a start position of 0, rfind can match at the very beginning or not at all, which
        // makes this a prefix test: "card/x.png" gives 0, "img/card/x.png" gives npos.
        EXPECT_EQ(group->getStrValue("path").rfind("card/", 0), 0u) << card;
    }
}

} // namespace
