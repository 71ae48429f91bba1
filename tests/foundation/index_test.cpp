/*
 * Tests the stored index of played rooms: cIndexManger keeps one index file per user and one room
 * file per record, and hands the records out again newest first. Tests write through SaveIndex or
 * lay down script files by hand, then check the result either on disk with valueIn or through
 * LoadIndex and walk. Each fixture test has its own folder and manager, so nothing carries over
 * between them. The last test drives RoomList directly for sequence numbers and key clashes.
 */
#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "DBConfig/RoomList.h"
#include "DBConfig/cIndexManger.h"
#include "ScriptFixture.h"
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostkit::Files;

// Joined to the user with a dot: user "u1" gives the index file u1.GameIndexData.db.
const char* const kSuffix = "GameIndexData.db";

// Writes a scrambled script file into the writable folder from "\n"-separated source lines.
void putScript(const hktest::TestFolder& folder, const std::string& name,
               const std::string& source) {
    folder.write(name, fixture::scriptFile(source));
}

// Builds a room file with a single round group: round "1" and line "1 x " give "[1]", "Data=1 x ;"
// and "[end]" on three lines.
std::string roomFile(const std::string& round, const std::string& line) {
    return "[" + round + "]\nData=" + line + ";\n[end]\n";
}

// Reads a stored file back as the game does.
std::string valueIn(const std::string& file, const std::string& group, const std::string& key) {
    // A new LevelManage on each call reads the file from disk, so the checks see what was stored
    // and not what index_ holds in memory. The marker text tells a file or group that cannot be
    // read from a key with an empty value.
    LevelManage m;
    if (!m.loadScript2(file, true) || m.getLevels(group) == nullptr)
        return "<unreadable>";
    return m.getLevels(group)->getStrValue(key);
}

// Holds a copy of what one getRoomData call returned, because the walk reuses the same variables
// for the next record.
struct Walked {
    std::string mode, key, master;
    int time;
};

// Collects records until getRoomData returns null. The walk's progress lives in work: it starts as
// null, is filled through the pointer and has to be deleted by the caller. The limit of 100 ends
// the loop if the walk never does.
std::vector<Walked> walk(cIndexManger& index) {
    std::vector<Walked> out;
    LevelManage* work = nullptr;
    std::string mode, key, master;
    int time = 0;
    while (index.getRoomData(&work, mode, key, master, time) != nullptr && out.size() < 100)
        out.push_back({mode, key, master, time});
    delete work;
    return out;
}

// The folder is declared before the manager, so it exists before the manager is built and outlives
// it.
class IndexTest : public ::testing::Test {
protected:
    hktest::TestFolder folder_;
    cIndexManger index_;
};

TEST_F(IndexTest, NewRecordsTakeTheNextSequenceNumberAndSlot) {
    long long before = std::time(nullptr);
    // The false asks for a new record, and "NULL" stands for a master or a line that is not known
    // yet. The clock is read before and after, so the stored time can be checked as a range.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", false, "NULL", 1, "NULL", kSuffix));
    long long after = std::time(nullptr);
    // The file name is user, mode, room and sequence number: u1 . 2 - 123456 # 1.
    EXPECT_TRUE(folder_.has("u1.2-123456#1.db"));
    EXPECT_EQ(valueIn("u1.2-123456#1.db", "1", "Data"), "NULL");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "File1"), "u1.2-123456#1.db");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "roomNum1"), "123456#1");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster1"), "NULL");
    long long t = std::stoll(valueIn("u1.GameIndexData.db", "2", "time1"));
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);

    // Another room of the same mode: the next number and slot. Another mode starts at 1.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "654321", false, "NULL", 1, "NULL", kSuffix));
    // Numbers run per mode, not per room: this is the first record of 654321 but the second of
    // mode 2.
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "roomNum2"), "654321#2");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "File2"), "u1.2-654321#2.db");
    ASSERT_TRUE(index_.SaveIndex("u1", "3", "123456", false, "NULL", 1, "NULL", kSuffix));
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "3", "roomNum1"), "123456#1");
    // Extending a room starts a new record of the same room.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", false, "NULL", 1, "NULL", kSuffix));
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "roomNum3"), "123456#3");
}

TEST_F(IndexTest, RoundLinesGoToTheRoomsCurrentRecord) {
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "111111", false, "NULL", 1, "NULL", kSuffix));
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "222222", false, "NULL", 1, "NULL", kSuffix));
    // Continuing room 111111 finds its record, although 222222#2 is newer.
    ASSERT_TRUE(
        index_.SaveIndex("u1", "2", "111111", true, "Tom", 1, "1 Tom Tom 5 Ann -5 ", kSuffix));
    EXPECT_EQ(valueIn("u1.2-111111#1.db", "1", "Data"), "1 Tom Tom 5 Ann -5 ");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster1"), "Tom");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster2"), "NULL");
    EXPECT_EQ(valueIn("u1.2-222222#2.db", "1", "Data"), "NULL");

    // The first real line of a round wins; "NULL" never replaces a line.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "111111", true, "Tom", 1, "other ", kSuffix));
    // This call and the one before it succeed although neither changes the stored line.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "111111", true, "Tom", 1, "NULL", kSuffix));
    EXPECT_EQ(valueIn("u1.2-111111#1.db", "1", "Data"), "1 Tom Tom 5 Ann -5 ");
    ASSERT_TRUE(
        index_.SaveIndex("u1", "2", "111111", true, "Tom", 2, "2 Tom Tom 1 Ann -1 ", kSuffix));

    // A relaunch reads it all back.
    cIndexManger again;
    // LoadIndex gives 1 when the index and its listed room files were read, -1 when the index was
    // read but a room file was not, and 0 when the index itself cannot be used.
    ASSERT_EQ(again.LoadIndex("u1", kSuffix, true), 1);
    std::vector<Walked> records = walk(again);
    ASSERT_EQ(records.size(), 1u); // 222222#2 has no master yet
    EXPECT_EQ(records[0].key, "111111#1");
    EXPECT_EQ(records[0].master, "Tom");
    // A null work copy starts a new walk at the newest record, even though walk() has already run
    // to the end on this manager.
    LevelManage* work = nullptr;
    std::string mode, key, master;
    int time = 0;
    LevelManage* file = again.getRoomData(&work, mode, key, master, time);
    ASSERT_NE(file, nullptr);
    // getDate returns the line of the given round and moves the number on to the next one. At the
    // first round without a line it returns an empty string and leaves the number alone: 1, 2, 3,
    // then still 3. A caller can therefore loop until it gets an empty string.
    int round = 1;
    EXPECT_EQ(again.getDate(round, file), "1 Tom Tom 5 Ann -5 ");
    EXPECT_EQ(again.getDate(round, file), "2 Tom Tom 1 Ann -1 ");
    EXPECT_EQ(round, 3);
    EXPECT_EQ(again.getDate(round, file), "");
    EXPECT_EQ(round, 3);
    EXPECT_EQ(again.getDate(round, nullptr), "");
    // Only the work copy is deleted here; the room file that getRoomData returned is not the
    // caller's to free.
    delete work;

    // Continuing after the relaunch adds to the same record.
    ASSERT_TRUE(again.SaveIndex("u1", "2", "111111", true, "Tom", 3, "3 x ", kSuffix));
    EXPECT_EQ(valueIn("u1.2-111111#1.db", "3", "Data"), "3 x ");
    EXPECT_EQ(valueIn("u1.2-111111#1.db", "1", "Data"), "1 Tom Tom 5 Ann -5 ");
}

TEST_F(IndexTest, ContinuingWithoutARecordWritesNothing) {
    // A mode list without records: the index names the mode but no room file.
    putScript(folder_, "u1.GameIndexData.db", "[2]\n[end]\n");
    ASSERT_EQ(index_.LoadIndex("u1", kSuffix, true), 1);
    const std::string indexBytes = folder_.read("u1.GameIndexData.db");
    // The true asks to continue a record. Mode 2 has none for this room, so the save is refused
    // instead of starting one, whether the line is real or "NULL".
    EXPECT_FALSE(index_.SaveIndex("u1", "2", "123456", true, "Tom", 2, "line", kSuffix));
    EXPECT_FALSE(index_.SaveIndex("u1", "2", "123456", true, "NULL", 1, "NULL", kSuffix));
    EXPECT_EQ(folder_.read("u1.GameIndexData.db"), indexBytes);
    // This is the name a new record would have got.
    EXPECT_FALSE(folder_.has("u1.2-123456#1.db"));

    // Another room's record is not the current one of this room.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "999999", false, "NULL", 1, "NULL", kSuffix));
    // 999999#1 is the newest record of the mode, but its room part differs from 123456, so there
    // is still nothing to continue.
    EXPECT_FALSE(index_.SaveIndex("u1", "2", "123456", true, "Tom", 2, "line", kSuffix));
}

TEST_F(IndexTest, TheWalkHandsOutRecordsNewestFirst) {
    // The slots are deliberately not in time order, and the records are spread over two modes to
    // show that the walk merges them. Slot 4 has the latest time, 400, but no master, so it must
    // be left out; mode 4 has no records at all.
    std::string index = "[2]\n"
                        "File1=u1.2-100#1.db;\nroomNum1=100#1;\nGameMaster1=A;\ntime1=100;\n"
                        "File2=u1.2-300#2.db;\nroomNum2=300#2;\nGameMaster2=C;\ntime2=300;\n"
                        "File3=u1.2-200#3.db;\nroomNum3=200#3;\nGameMaster3=B;\ntime3=200;\n"
                        "File4=u1.2-400#4.db;\nroomNum4=400#4;\nGameMaster4=NULL;\ntime4=400;\n"
                        // Keys no slot walk may loop on.
                        "File0=x;\ntime99999999=50;\nGameMaster007=x;\nnote=1;\n"
                        "[end]\n"
                        "[3]\n"
                        "File1=u1.3-250#1.db;\nroomNum1=250#1;\nGameMaster1=D;\ntime1=250;\n"
                        "[end]\n"
                        "[4]\n[end]\n";
    putScript(folder_, "u1.GameIndexData.db", index);
    // The room file of the masterless record is written as well, since a listed file that cannot
    // be read would make the load return -1.
    for (const char* name :
         {"u1.2-100#1.db", "u1.2-300#2.db", "u1.2-200#3.db", "u1.2-400#4.db", "u1.3-250#1.db"})
        putScript(folder_, name, roomFile("1", "1 x "));
    ASSERT_EQ(index_.LoadIndex("u1", kSuffix, true), 1);

    std::vector<Walked> records = walk(index_);
    ASSERT_EQ(records.size(), 4u);
    // Times 300, 250, 200 and 100: the mode 3 record falls between two records of mode 2.
    const std::vector<std::string> keys = {"300#2", "250#1", "200#3", "100#1"};
    const std::vector<std::string> masters = {"C", "D", "B", "A"};
    const std::vector<int> times = {300, 250, 200, 100};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].key, keys[i]);
        EXPECT_EQ(records[i].master, masters[i]);
        EXPECT_EQ(records[i].time, times[i]);
    }
    EXPECT_EQ(records[1].mode, "3");
    EXPECT_EQ(records[0].mode, "2");
}

TEST_F(IndexTest, DamagedRoomFilesAndGapsHideNothingElse) {
    // Slot and sequence number are separate things: slot 4 holds record 200#7, and slot 2 is free.
    std::string index = "[2]\n"
                        "File1=u1.2-100#1.db;\nroomNum1=100#1;\nGameMaster1=A;\ntime1=100;\n"
                        "File3=u1.2-100#3.db;\nroomNum3=100#3;\nGameMaster3=B;\ntime3=300;\n"
                        "File4=u1.2-200#7.db;\nroomNum4=200#7;\nGameMaster4=C;\ntime4=400;\n"
                        "File5=u1.2-300#5.db;\nroomNum5=300#5;\nGameMaster5=D;\ntime5=200;\n"
                        "[end]\n";
    putScript(folder_, "u1.GameIndexData.db", index);
    putScript(folder_, "u1.2-100#1.db", roomFile("1", "1 a "));
    // 100#3 is missing; 200#7 is damaged; 300#5 follows the gap at slot 2.
    folder_.write("u1.2-200#7.db", std::string("\x01\x02garbage", 9));
    putScript(folder_, "u1.2-300#5.db", roomFile("1", "1 d "));
    EXPECT_EQ(index_.LoadIndex("u1", kSuffix, true), -1);

    std::vector<Walked> records = walk(index_);
    // The two latest records, at times 400 and 300, drop out because their room files do not load.
    // What remains is 300#5 at time 200 and 100#1 at time 100.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].key, "300#5");
    EXPECT_EQ(records[1].key, "100#1");

    // A new record takes a number above every one in use and a file name nobody holds, and goes
    // into the first free slot without touching the others.
    putScript(folder_, "u1.2-500#8.db", roomFile("1", "stray"));
    // The highest number in the index is 7, so 8 would be next, but u1.2-500#8.db already exists
    // on disk without being listed. The record therefore becomes 500#9 and goes into slot 2, the
    // first gap.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "500", false, "NULL", 1, "NULL", kSuffix));
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "roomNum2"), "500#9");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "File2"), "u1.2-500#9.db");
    EXPECT_EQ(valueIn("u1.2-500#8.db", "1", "Data"), "stray");
    for (const char* slot : {"1", "3", "4", "5"})
        EXPECT_NE(valueIn("u1.GameIndexData.db", "2", std::string("File") + slot), "");
    // The entry of the damaged room file stays in the index as well; failing to load it does not
    // remove it.
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster4"), "C");
}

TEST_F(IndexTest, AnUnreadableIndexLeavesAnEmptyIndex) {
    struct Case {
        const char* what;
        std::string bytes;
        bool scramble;
    };
    // The order matters: the "missing" case writes no file, so it has to run before the others
    // leave one behind. In the last case the second [2] makes the whole index unreadable, and the
    // good group before it is not kept either.
    const Case cases[] = {
        {"missing", "", false},
        {"garbage", std::string("\xff\xfe\x00zz", 5), false},
        {"an error after a good group", "[2]\nFile1=a;\n[end]\n[2]\n[end]\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scramble)
            putScript(folder_, "u1.GameIndexData.db", c.bytes);
        else if (!c.bytes.empty())
            folder_.write("u1.GameIndexData.db", c.bytes);
        EXPECT_EQ(index_.LoadIndex("u1", kSuffix, true), 0);
        // After a failed load getIndex still returns an object, only one without groups.
        ASSERT_NE(index_.getIndex(), nullptr);
        EXPECT_TRUE(index_.getIndex()->groups().empty());
        EXPECT_TRUE(walk(index_).empty());
    }
}

TEST_F(IndexTest, ResultLinesCannotBreakTheRoomFile) {
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", false, "NULL", 1, "NULL", kSuffix));
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", true, "[VIP]T=m", 1, "1 [VIP]Tom a=b;c\r\nd ",
                                 kSuffix));
    ASSERT_TRUE(
        index_.SaveIndex("u1", "2", "123456", true, "[VIP]T=m", 2, "2 [VIP]Tom 3 ", kSuffix));
    // Brackets, equals signs, semicolons and line breaks have a meaning in the script format, so
    // each is stored as one underscore. CR and LF become two, which turns "c\r\nd" into "c__d";
    // spaces stay.
    EXPECT_EQ(valueIn("u1.2-123456#1.db", "1", "Data"), "1 _VIP_Tom a_b_c__d ");
    EXPECT_EQ(valueIn("u1.2-123456#1.db", "2", "Data"), "2 _VIP_Tom 3 ");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster1"), "_VIP_T_m");
    cIndexManger again;
    // Loading with a second manager proves that the stored files still parse.
    EXPECT_EQ(again.LoadIndex("u1", kSuffix, true), 1);
}

TEST_F(IndexTest, NamesFromOutsideInputAreRefused) {
    // All three parts end up in a file name, so each is tried with path characters, and the room
    // with a line break too.
    struct Case {
        std::string user, mode, room;
    };
    const Case cases[] = {
        {"../u1", "2", "1"},  {"u1", "2/../..", "1"}, {"u1", "2", "../../x"},
        {"u1", "2", "12\n3"}, {"/tmp/u1", "2", "1"},  {"u\\1", "2", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " " + c.mode + " " + c.room);
        EXPECT_FALSE(index_.SaveIndex(c.user, c.mode, c.room, false, "NULL", 1, "NULL", kSuffix));
    }
    // A refused name leaves nothing behind, neither a room file nor an index.
    EXPECT_TRUE(fs::is_empty(folder_.path()));
    EXPECT_EQ(index_.LoadIndex("../u1", kSuffix, true), 0);
    EXPECT_EQ(index_.LoadIndex("u1", "../GameIndexData.db", true), 0);

    // A listed room file that would leave the folder is not read.
    putScript(folder_, "escape.db", roomFile("1", "x"));
    // The path climbs out of the test folder and straight back into it, to a file that exists and
    // can be read. Only the check on the name can therefore reject it. The folder path ends with a
    // slash, so parent_path() merely strips that slash and filename() then gives the folder's own
    // name.
    putScript(folder_, "u1.GameIndexData.db",
              "[2]\nFile1=../" + fs::path(folder_.path()).parent_path().filename().string() +
                  "/escape.db;\nroomNum1=1#1;\nGameMaster1=A;\ntime1=5;\n[end]\n");
    EXPECT_EQ(index_.LoadIndex("u1", kSuffix, true), -1);
    EXPECT_TRUE(walk(index_).empty());
}

TEST_F(IndexTest, AFailedWriteLeavesTheFilesAsTheyWere) {
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", false, "NULL", 1, "NULL", kSuffix));
    const std::string roomBytes = folder_.read("u1.2-123456#1.db");
    const std::string indexBytes = folder_.read("u1.GameIndexData.db");
    // The failure hits the room file, which is written first. The hook fires only once, so an
    // index write after it would succeed and change the bytes compared below.
    Files::get().failNextWriteAfter(7);
    EXPECT_FALSE(index_.SaveIndex("u1", "2", "123456", true, "Tom", 1, "1 Tom ", kSuffix));
    EXPECT_EQ(folder_.read("u1.2-123456#1.db"), roomBytes);
    EXPECT_EQ(folder_.read("u1.GameIndexData.db"), indexBytes); // not written after the failure
    // The next save writes both.
    ASSERT_TRUE(index_.SaveIndex("u1", "2", "123456", true, "Tom", 1, "1 Tom ", kSuffix));
    EXPECT_EQ(valueIn("u1.2-123456#1.db", "1", "Data"), "1 Tom ");
    EXPECT_EQ(valueIn("u1.GameIndexData.db", "2", "GameMaster1"), "Tom");
}

TEST(RoomList, SequenceNumbersAndKeys) {
    hktest::TestFolder folder;
    RoomList list;
    // Starts at -1 to show that an empty list really sets the number to 0.
    int highest = -1;
    EXPECT_EQ(list.getRoomNum(highest), "");
    EXPECT_EQ(highest, 0);
    for (const char* key : {"nohash", "#9", "5#2", "6#10x", "7#3"})
        list.insertData(key, 1, "NULL");
    // Sequence numbers are compared as numbers, so 10 beats 3, and text after the digits is
    // ignored: "6#10x" counts as 10.
    EXPECT_EQ(list.getRoomNum(highest), "6#10x");
    EXPECT_EQ(highest, 10);
    // With a room given, only that room's keys count, so the 10 of room 6 plays no part.
    EXPECT_EQ(list.getRoomNum("5", highest), "5#2");
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(list.getRoomNum("8", highest), "");
    // A number too large for an int is held at the largest int value instead of wrapping.
    EXPECT_EQ(RoomList::sequenceOf("1#99999999999999"), 2147483647);

    // A key taken while loading files the room under the key and "#1" (and so on).
    putScript(folder, "a.db", roomFile("1", "a"));
    putScript(folder, "b.db", roomFile("1", "b"));
    EXPECT_TRUE(list.LoadIndex("k#1", "a.db", true));
    // The key k#1 is taken by a.db, so b.db is filed as k#1#1 and the next load as k#1#1#1.
    EXPECT_TRUE(list.LoadIndex("k#1", "b.db", true));
    EXPECT_TRUE(list.LoadIndex("k#1", "a.db", true));
    EXPECT_FALSE(list.LoadIndex("k#2", "missing.db", true));
    ASSERT_NE(list.getRoom("k#1#1"), nullptr);
    EXPECT_EQ(list.getRoom("k#1#1")->getLevels("1")->getStrValue("Data"), "b");
    EXPECT_NE(list.getRoom("k#1#1#1"), nullptr);
    // A failed load files nothing under its key.
    EXPECT_EQ(list.getRoom("k#2"), nullptr);
}

} // namespace
