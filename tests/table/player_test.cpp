// The player store, the player's queries and the seat registry, over a hand-made seat template
// and over the sample pack's.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "DBConfig/DBConfig.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using Seats = cPlayer::SeatManager;

// A block "dataStructure" with the seat template the way the servers' records need it.
std::unique_ptr<LevelManage> templates(bool withSartType = true) {
    auto block = std::make_unique<LevelManage>();
    auto seat = std::make_unique<Levels>();
    // "LastTotalPoint" is missing from this list, which lets the insert test see the registry add
    // the key to a record and not merely overwrite it.
    for (const char* key : {"SeatNum", "TotalPoint", "TRPToNow", "Online", "StartType",
                            "SelectHorse", "HorseSuit", "HorsePoint", "UserID"})
        seat->insert(key, 0);
    seat->insert("NickName", "NULL");
    seat->insert("head", "NULL");
    seat->insert("Master", "false");
    if (withSartType)
        seat->insert("SartType", "false");
    // release() gives the group away to the block, so seat is empty from here on.
    block->insert("oneRoomType", seat.release());
    return block;
}

// Every record of a table as key -> value text, for comparisons that ignore hash order.
std::map<std::string, std::map<std::string, std::string>> contentOf(const LevelManage* table) {
    std::map<std::string, std::map<std::string, std::string>> all;
    // A null table yields the same empty map as a table without records, so a comparison of
    // contents cannot tell the two apart.
    if (table == nullptr)
        return all;
    for (const auto& group : table->groups()) {
        // The record is created before its entries are looked at, so a group without entries still
        // shows up as an empty map and is not mistaken for a missing account.
        auto& record = all[group.first];
        if (group.second->entries() == nullptr)
            continue;
        for (const auto& entry : *group.second->entries())
            record[entry.first] = entry.second.read();
    }
    return all;
}

// Keeps two failures apart: a null table or an unknown account gives "<no record>", while a record
// that lacks the key gives an empty string.
std::string value(const LevelManage* table, const std::string& account, const std::string& key) {
    const Levels* record = table ? table->getLevels(account) : nullptr;
    return record ? record->getStrValue(key) : "<no record>";
}

// Both tables' value of a key for one account.
std::pair<std::string, std::string> both(const Seats& seats, const std::string& account,
                                         const std::string& key) {
    // The current table comes first and the copy second, so a failed comparison shows which of the
    // two is out of step.
    return {value(seats.getTable(), account, key), value(seats.getCopyTable(), account, key)};
}

using Both = std::pair<std::string, std::string>;

class SeatRegistryTest : public ::testing::Test {
protected:
    // The recorded boxes are reached through free functions and do not belong to the fixture.
    // Clearing them here keeps a test's count free of boxes shown by an earlier one.
    void SetUp() override { hostkit::clearMessageBoxes(); }
    // Must stay above seats_, whose initializer takes the raw pointer from it. This order also
    // destroys the registry before the template block.
    std::unique_ptr<LevelManage> block_ = templates();
    Seats seats_{block_.get()};
};

TEST_F(SeatRegistryTest, InsertMakesARecordFromTheTemplateInBothTables) {
    // The one points argument, 15, ends up in both "TotalPoint" and "LastTotalPoint". "Online" is
    // not an argument: the template holds 0 and the insert itself sets it to 1.
    ASSERT_EQ(seats_.insertPlayer("ann", "Ann", "http://h/a.png", 2, 15, true), 1);
    for (const LevelManage* table : {seats_.getTable(), seats_.getCopyTable()}) {
        const Levels* ann = table->getLevels("ann");
        ASSERT_NE(ann, nullptr);
        EXPECT_EQ(ann->getIntValue("SeatNum"), 2);
        EXPECT_EQ(ann->getStrValue("NickName"), "Ann");
        EXPECT_EQ(ann->getStrValue("head"), "http://h/a.png");
        EXPECT_EQ(ann->getStrValue("Master"), "true");
        EXPECT_EQ(ann->getIntValue("TotalPoint"), 15);
        EXPECT_EQ(ann->getIntValue("LastTotalPoint"), 15) << "inserted: the template lacks it";
        EXPECT_EQ(ann->getIntValue("Online"), 1);
        EXPECT_EQ(ann->getStrValue("UserID"), "0") << "template keys stay";
    }
    EXPECT_EQ(seats_.getSeatNum("ann"), 2);
    EXPECT_EQ(seats_.getSeatNum("bob"), LEVELS_NO_VALUE);
}

TEST_F(SeatRegistryTest, InsertingASeatedAccountUpdatesItInPlace) {
    ASSERT_EQ(seats_.insertPlayer("ann", "Ann", "http://h/a.png", 2, 15, true), 1);
    // Marks ann absent in the current table alone, so the last check passes only if the second
    // insert writes "Online" again and does not leave the old value standing.
    seats_.getTable()->getLevels("ann")->changeIntValue("Online", 0);
    ASSERT_EQ(seats_.insertPlayer("ann", "Anna", "http://h/b.png", 3, -4, false), 1);
    EXPECT_EQ(seats_.getTable()->groups().size(), 1u);
    EXPECT_EQ(both(seats_, "ann", "SeatNum"), Both("3", "3"));
    EXPECT_EQ(both(seats_, "ann", "NickName"), Both("Anna", "Anna"));
    EXPECT_EQ(both(seats_, "ann", "head"), Both("http://h/b.png", "http://h/b.png"));
    EXPECT_EQ(both(seats_, "ann", "Master"), Both("false", "false"));
    EXPECT_EQ(both(seats_, "ann", "TotalPoint"), Both("-4", "-4"));
    EXPECT_EQ(both(seats_, "ann", "LastTotalPoint"), Both("-4", "-4"));
    EXPECT_EQ(both(seats_, "ann", "Online"), Both("1", "1")) << "back to present";
}

TEST_F(SeatRegistryTest, RemovalsTouchTheCurrentTableOnly) {
    seats_.insertPlayer("ann", "Ann", "h", 0, 0, true);
    seats_.insertPlayer("bob", "Bob", "h", 1, 0, false);
    EXPECT_TRUE(seats_.outPlayer("bob"));
    EXPECT_FALSE(seats_.outPlayer("bob"));
    EXPECT_FALSE(seats_.outPlayer("nobody"));
    EXPECT_EQ(seats_.getTable()->getLevels("bob"), nullptr);
    EXPECT_NE(seats_.getCopyTable()->getLevels("bob"), nullptr);
    // The copy still holds bob with seat 1, so getting no value here shows that the lookup reads
    // the current table.
    EXPECT_EQ(seats_.getSeatNum("bob"), LEVELS_NO_VALUE);
}

TEST_F(SeatRegistryTest, PointsAndHorseCardsReachBothTables) {
    seats_.insertPlayer("ann", "Ann", "h", 0, 7, true);
    seats_.insertPlayer("bob", "Bob", "h", 1, 3, false);
    // The template starts "TRPToNow" at 0. Without a non-zero value in both tables the check after
    // clearLastTotalPoint() would pass even if the key were never reset.
    seats_.getTable()->getLevels("bob")->changeIntValue("TRPToNow", 12);
    seats_.getCopyTable()->getLevels("bob")->changeIntValue("TRPToNow", 12);

    seats_.setLastTotalPoint("ann", 40);
    EXPECT_EQ(both(seats_, "ann", "LastTotalPoint"), Both("40", "40"));
    EXPECT_EQ(seats_.getLastTotalPoint("ann"), 40);
    // The key is removed from the copy alone, so the next call has to change an existing entry in
    // one table and insert a new one in the other. That call also uses the text form of the
    // setter.
    seats_.getCopyTable()->getLevels("ann")->delnode("LastTotalPoint");
    seats_.setLastTotalPoint("ann", "-8");
    EXPECT_EQ(both(seats_, "ann", "LastTotalPoint"), Both("-8", "-8")) << "inserted when missing";
    EXPECT_EQ(seats_.getLastTotalPoint("nobody"), 0);

    seats_.clearLastTotalPoint();
    for (const char* account : {"ann", "bob"}) {
        EXPECT_EQ(both(seats_, account, "LastTotalPoint"), Both("0", "0")) << account;
        EXPECT_EQ(both(seats_, account, "TRPToNow"), Both("0", "0")) << account;
    }

    seats_.setHorseInfo("bob", 1, 4, 10);
    EXPECT_EQ(both(seats_, "bob", "SelectHorse"), Both("1", "1"));
    EXPECT_EQ(both(seats_, "bob", "HorseSuit"), Both("4", "4"));
    EXPECT_EQ(both(seats_, "bob", "HorsePoint"), Both("10", "10"));
    const auto before = contentOf(seats_.getTable());
    const auto copyBefore = contentOf(seats_.getCopyTable());
    // Each set of arguments has one value that is zero or negative, in turn the selection, the
    // suit, the point and again the selection. One such value makes the whole call do nothing. Bob
    // holds 1, 4, 10 at this point, so a 3 or 9 written by a partial update would show up against
    // the snapshots.
    for (auto args : {std::make_tuple(0, 3, 9), std::make_tuple(1, 0, 9), std::make_tuple(1, 3, 0),
                      std::make_tuple(-1, 3, 9)}) {
        seats_.setHorseInfo("bob", std::get<0>(args), std::get<1>(args), std::get<2>(args));
        EXPECT_EQ(contentOf(seats_.getTable()), before);
        EXPECT_EQ(contentOf(seats_.getCopyTable()), copyBefore);
    }
}

TEST_F(SeatRegistryTest, ReadyScoreAndSeatLookups) {
    seats_.insertPlayer("ann", "Ann", "h", 0, 5, true);
    seats_.insertPlayer("bob", "Bob", "h", 3, 6, false);
    EXPECT_FALSE(seats_.GetReady("ann"));
    seats_.SetReady("ann", true);
    EXPECT_EQ(value(seats_.getTable(), "ann", "SartType"), "true");
    EXPECT_TRUE(seats_.GetReady("ann"));
    EXPECT_FALSE(seats_.GetReady("nobody"));
    // Removing the key separates two rules: reading a missing "SartType" gives ready, and SetReady
    // changes an existing entry but does not add one. setLastTotalPoint differs, as it inserts the
    // key when it is missing.
    seats_.getTable()->getLevels("bob")->delnode("SartType");
    EXPECT_TRUE(seats_.GetReady("bob")) << "a missing key counts as ready";
    seats_.SetReady("bob", false);
    EXPECT_EQ(value(seats_.getTable(), "bob", "SartType"), "") << "not inserted";

    EXPECT_EQ(seats_.GetScore("bob"), 6);
    seats_.SetScore("bob", 9);
    EXPECT_EQ(seats_.GetScore("bob"), 9);
    EXPECT_EQ(seats_.GetScore("nobody"), 0);

    // Seats are looked up by their number as text. The first call returns the account and the
    // second the nickname, and an unoccupied seat such as "2" gives an empty string.
    EXPECT_EQ(seats_.getUserID("3"), "bob");
    EXPECT_EQ(seats_.getUserName("3"), "Bob");
    EXPECT_EQ(seats_.getUserID("2"), "");
    EXPECT_EQ(seats_.getUserName("03"), "") << "compared as text";
}

TEST_F(SeatRegistryTest, OwnerChangesAndTheFirstOwnerInTableOrder) {
    EXPECT_EQ(seats_.getMaster(), "");
    seats_.insertPlayer("ann", "Ann", "h", 0, 0, true);
    seats_.insertPlayer("bob", "Bob", "h", 1, 0, true);
    seats_.insertPlayer("cy", "Cy", "h", 2, 0, false);
    // Table order is hash order and need not follow the inserts. With ann and bob both owners, the
    // expected name is therefore found by walking the same table, not written down as "Ann".
    std::string first;
    for (const auto& group : seats_.getTable()->groups()) {
        if (group.second->getStrValue("Master") != "false") {
            first = group.second->getStrValue("NickName");
            break;
        }
    }
    EXPECT_EQ(seats_.getMaster(), first);

    // An unknown account must be turned down before the present owner is cleared, or the table
    // would be left with one owner fewer. The snapshot would show that.
    const auto before = contentOf(seats_.getTable());
    EXPECT_FALSE(seats_.setMaster("nobody"));
    EXPECT_FALSE(seats_.setMaster(""));
    EXPECT_EQ(contentOf(seats_.getTable()), before);

    // Only the first owner in table order is cleared.
    ASSERT_TRUE(seats_.setMaster("cy"));
    EXPECT_EQ(value(seats_.getTable(), "cy", "Master"), "true");
    // Before the call ann and bob were owners. setMaster cleared whichever came first and set cy,
    // so the other one and cy make two.
    int owners = 0;
    for (const auto& group : seats_.getTable()->groups())
        owners += group.second->getStrValue("Master") == "true" ? 1 : 0;
    EXPECT_EQ(owners, 2);
    EXPECT_EQ(value(seats_.getCopyTable(), "cy", "Master"), "false") << "the copy is not touched";

    // A record without the key reads as an empty string, which is not "false". With bob and cy set
    // to "false", ann is the one record left that can match.
    seats_.getTable()->getLevels("ann")->delnode("Master");
    seats_.getTable()->getLevels("bob")->changeStrValue("Master", "false");
    seats_.getTable()->getLevels("cy")->changeStrValue("Master", "false");
    EXPECT_EQ(seats_.getMaster(), "Ann") << "a record without the key counts as owner";
}

// The seat records of a join answer: the copy mirrors them and "LastTotalPoint" := "TRPToNow".
TEST_F(SeatRegistryTest, ReplacingTheWholeTable) {
    seats_.insertPlayer("old", "Old", "h", 0, 0, true);
    auto answer = std::make_unique<LevelManage>();
    // The two records cover both ways to set "LastTotalPoint": ann lacks it and must have it
    // inserted as 12, while bob's 5 must be overwritten with his "TRPToNow" of -3.
    ASSERT_TRUE(answer->setBuffer("[ann=SeatNum,0,NickName,Ann,TRPToNow,12,Online,1]"
                                  "[bob=SeatNum,1,NickName,Bob,TRPToNow,-3,LastTotalPoint,5]",
                                  true, BUFFER_TEXT));
    // The raw pointer is kept to compare identity later. The registry holds the table from the
    // next call on, so the test must not delete it.
    LevelManage* given = answer.release();
    ASSERT_TRUE(seats_.insertPlayer(given));
    EXPECT_EQ(seats_.getTable(), given) << "taken, not copied";
    EXPECT_EQ(seats_.getTable()->getLevels("old"), nullptr);
    EXPECT_EQ(seats_.getCopyTable()->getLevels("old"), nullptr) << "a new copy";
    EXPECT_EQ(both(seats_, "ann", "LastTotalPoint"), Both("12", "12"));
    EXPECT_EQ(both(seats_, "bob", "LastTotalPoint"), Both("-3", "-3"));
    EXPECT_EQ(contentOf(seats_.getTable()), contentOf(seats_.getCopyTable()));
    EXPECT_EQ(seats_.getSeatNum("bob"), 1);

    // The table it already holds: kept, not freed (AddressSanitizer would see the reuse).
    ASSERT_TRUE(seats_.insertPlayer(seats_.getTable()));
    EXPECT_EQ(seats_.getTable(), given);
    EXPECT_EQ(contentOf(seats_.getTable()), contentOf(seats_.getCopyTable()));
    // A failed copy shows a message box, so an empty list confirms that neither replacement went
    // down that path.
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

TEST_F(SeatRegistryTest, AFailedCopyShowsTheFaultBoxAndEveryQueryCopesWithoutTables) {
    EXPECT_FALSE(seats_.insertPlayer(static_cast<LevelManage*>(nullptr)));
    // The failure is reported twice, by the false result and by one message box. The boxes add up,
    // which is why the second failure below expects two.
    ASSERT_EQ(hostkit::messageBoxes().size(), 1u);
    EXPECT_NE(hostkit::messageBoxes()[0].text.find("LINE = "), std::string::npos);

    auto broken = std::make_unique<LevelManage>();
    broken->insert("ann", new Levels()); // a record that never had an entry cannot be copied
    EXPECT_FALSE(seats_.insertPlayer(broken.release()));
    EXPECT_EQ(hostkit::messageBoxes().size(), 2u);

    // This registry has its template but never had a player inserted, so it has no tables yet.
    // Lookups must answer with their "not found" values.
    Seats empty(block_.get());
    EXPECT_EQ(empty.getSeatNum("ann"), LEVELS_NO_VALUE);
    EXPECT_FALSE(empty.outPlayer("ann"));
    EXPECT_FALSE(empty.setMaster("ann"));
    EXPECT_EQ(empty.getMaster(), "");
    EXPECT_EQ(empty.getUserID("0"), "");
    EXPECT_FALSE(empty.GetReady("ann"));
    EXPECT_EQ(empty.getLastTotalPoint("ann"), 0);
    // These setters return nothing to check. What counts is that they get past the null tables
    // without a crash and, as getTable() shows at the end, without creating one.
    empty.SetReady("ann", true);
    empty.setLastTotalPoint("ann", 1);
    empty.clearLastTotalPoint();
    empty.setHorseInfo("ann", 1, 1, 1);
    EXPECT_EQ(empty.getTable(), nullptr);
}

TEST(SeatRegistry, WithoutTheTemplateNoRecordIsMade) {
    // There are two ways to lack the template: no block at all, and a block without the
    // "oneRoomType" group. Both make insertPlayer return 0, where a success returns 1.
    Seats noBlock(nullptr);
    EXPECT_EQ(noBlock.insertPlayer("ann", "Ann", "h", 0, 0, true), 0);
    EXPECT_EQ(noBlock.getSeatNum("ann"), LEVELS_NO_VALUE);
    LevelManage noGroup;
    Seats missing(&noGroup);
    EXPECT_EQ(missing.insertPlayer("ann", "Ann", "h", 0, 0, true), 0);
}

// The login answer: identity taken, tables replaced, queries with and without "userdb".
class PlayerTest : public ::testing::Test {
protected:
    static sLevelManage* tables(const std::string& text) {
        auto t = std::make_unique<sLevelManage>();
        // EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and
        // so cannot be used in a function that returns a pointer.
        EXPECT_TRUE(t->setBuffer(text.c_str(), true)) << text;
        return t.release();
    }
    cPlayer player_;
};

TEST_F(PlayerTest, StartsWithoutRoomOrTables) {
    // Building a cPlayer registers it as the singleton, so the instance found there is the
    // fixture's own player.
    EXPECT_EQ(Singleton<cPlayer>::mSingleton, &player_);
    // This is the text "nullptr", not a null pointer. Code that asks whether the player has a room
    // has to compare with that word, as an empty-string check would miss it.
    EXPECT_EQ(player_.getRoomNumber(), "nullptr");
    EXPECT_EQ(player_.getRoomText(), "nullptr");
    EXPECT_EQ(player_.getAccount(), "");
    EXPECT_EQ(player_.getRoundALL(), 0);
    EXPECT_FALSE(player_.getIsRoundEND());
    EXPECT_FALSE(player_.getInGame());
    EXPECT_EQ(player_.getSeats(), nullptr);
    EXPECT_EQ(player_.getTables(), nullptr);
    // The -1 shows whether a failed getMoney writes to its outputs. It must leave them alone, so
    // callers cannot rely on them after a false result.
    int gold = -1, cards = -1;
    EXPECT_FALSE(player_.getMoney(gold, cards));
    EXPECT_EQ(gold, -1);
    EXPECT_EQ(player_.GetScore(), 0);
    EXPECT_EQ(player_.getUserToRoom(), 0);
}

TEST_F(PlayerTest, TheLoginAnswerGivesIdentityMoneyAndScore) {
    EXPECT_EQ(player_.insert(tables("[^userdb=[userdb=name,acc1,pid,Ann,Id,77,Gold,250,Card,4,"
                                    "TotalPoint,-6]^][^playerdb=[playerdb=binding,0]^]")),
              1);
    // The account is taken from "name", while "pid" holds the text "Ann" here and "Id" gives the
    // user id. Mixing up "name" and "pid" would break the seat lookups, which go by account.
    EXPECT_EQ(player_.getAccount(), "acc1");
    EXPECT_EQ(player_.getPid(), "Ann");
    EXPECT_EQ(player_.getUserId(), "77");
    int gold = 0, cards = 0;
    ASSERT_TRUE(player_.getMoney(gold, cards));
    EXPECT_EQ(gold, 250);
    EXPECT_EQ(cards, 4);
    EXPECT_EQ(player_.GetScore(), -6);
    player_.SetScore(11);
    EXPECT_EQ(player_.GetScore(), 11);
    ASSERT_NE(player_.getLevel("playerdb", "playerdb"), nullptr);
    EXPECT_EQ(player_.getLevel("playerdb", "userdb"), nullptr);
    EXPECT_EQ(player_.getLevel("nothing", "userdb"), nullptr);

    // The same tables again stay; others replace them.
    sLevelManage* held = player_.getTables();
    // Passing in the tables already held must not free them first, since the identity is read from
    // the same object.
    EXPECT_EQ(player_.insert(held), 1);
    EXPECT_EQ(player_.getTables(), held);
    EXPECT_EQ(player_.getAccount(), "acc1");
    EXPECT_EQ(player_.insert(tables("[^userdb=[userdb=name,acc2,pid,Bo,Id,78]^]")), 1);
    EXPECT_EQ(player_.getAccount(), "acc2");
    // The 11 set above must not survive the change of tables: the score is looked up in the new
    // ones, and a missing key counts as 0.
    EXPECT_EQ(player_.GetScore(), 0) << "no TotalPoint";
    // The call succeeds because the "userdb" group exists, even though it has no "Gold". A true
    // result therefore does not mean that the amounts are real, and LEVELS_NO_VALUE has to be
    // expected.
    ASSERT_TRUE(player_.getMoney(gold, cards));
    EXPECT_EQ(gold, LEVELS_NO_VALUE);
}

// Tables without the user group replace the store but leave the identity as it was.
TEST_F(PlayerTest, TablesWithoutTheUserGroup) {
    player_.insert(tables("[^userdb=[userdb=name,acc1,pid,Ann,Id,77]^]"));
    EXPECT_EQ(player_.insert(tables("[^playerdb=[playerdb=binding,1]^]")), 1);
    // The account is stored in the player and outlives the tables it came from. Money is read from
    // the current tables, so it is gone as soon as they lack "userdb".
    EXPECT_EQ(player_.getAccount(), "acc1");
    int gold = 0, cards = 0;
    EXPECT_FALSE(player_.getMoney(gold, cards));
    // Null is accepted here and empties the store with a result of 1, unlike the seat registry,
    // which reports a null table as a failure.
    EXPECT_EQ(player_.insert(nullptr), 1);
    EXPECT_EQ(player_.getTables(), nullptr);
}

// The own seat and the count of present players, with the sample pack's seat template.
TEST_F(PlayerTest, OwnSeatWithTheSamplePacksTemplate) {
    // The search paths belong to a shared object, so they are saved here and put back at the end
    // to keep later tests from finding the sample pack by accident.
    const auto savedPaths = hostkit::Files::get().searchPaths();
    hostkit::Files::get().setSearchPaths({HK_RES_DIR});
    {
        // db is never passed to player_, yet the seat records are built from its template, so it
        // must be loaded before the first seat is inserted. The inner block destroys it before the
        // paths are put back.
        DBConfig db;
        ASSERT_TRUE(db.LoadAutoSpript("Script/DBConfigAuto.txt"));
        player_.insert(tables("[^userdb=[userdb=name,acc1,pid,Ann,Id,77]^]"));
        // insertMySeatNum takes neither an account nor a head picture. Both must already be known,
        // the account from the login answer and the picture from this call, or the own record
        // would lack them.
        player_.setHeadUrl("http://img/acc1.png");
        ASSERT_EQ(player_.insertMySeatNum("201234", "201234", "Ann", 0, 30), 1);
        EXPECT_EQ(player_.getRoomNumber(), "201234");
        EXPECT_EQ(player_.getRoomText(), "201234");
        Seats* seats = player_.getSeats();
        ASSERT_NE(seats, nullptr);
        EXPECT_EQ(value(seats->getTable(), "acc1", "head"), "http://img/acc1.png");
        EXPECT_EQ(value(seats->getTable(), "acc1", "Master"), "true");
        EXPECT_EQ(value(seats->getTable(), "acc1", "TotalPoint"), "30");
        EXPECT_EQ(value(seats->getTable(), "acc1", "SartType"), "false");
        EXPECT_EQ(value(seats->getTable(), "acc1", "MchState"), "")
            << "left out of the template: the table screen inserts it";
        ASSERT_EQ(player_.insertPlayer("acc2", "Bo", "http://img/acc2.png", 1, 0, false), 1);
        EXPECT_EQ(player_.getUserToRoom(), 2);
        // A value of 2 drops acc2 from the count, so a player is present when "Online" is exactly
        // 1 and not whenever it is non-zero.
        seats->getTable()->getLevels("acc2")->changeIntValue("Online", 2);
        EXPECT_EQ(player_.getUserToRoom(), 1);
        // The registry goes away here, so the local pointer seats must not be used after this
        // call. Counting players without a registry gives 0.
        player_.deleteSeats();
        EXPECT_EQ(player_.getSeats(), nullptr);
        EXPECT_EQ(player_.getUserToRoom(), 0);
    }
    hostkit::Files::get().setSearchPaths(savedPaths);
}

} // namespace
