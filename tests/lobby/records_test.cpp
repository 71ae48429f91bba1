// The game records screens over index and room files written with the game's own writer: the
// room list newest first with totals, badge and local date, the rounds of a room, empty and
// damaged records, a record whose room file is gone, and the older ring store.

#include "LobbyScene.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/GameRecordData.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/Base/VXAudioEngine.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"
#include "support/RecordFixture.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using recordtest::line;
using recordtest::Room;

std::string textOf(hostkit::Node* node) {
    if (auto* t = dynamic_cast<hostkit::Text*>(node))
        return t->text();
    if (auto* a = dynamic_cast<hostkit::AtlasText*>(node))
        return a->text();
    return "<none>";
}

// What one row shows: the number text, the date (room rows), and per shown slot
// "name score" with a "*" after the name of the badge holder.
struct Shown {
    std::string number;
    std::string date;
    std::vector<std::string> players;
};

Shown shownRow(hostkit::Node* row, bool roomRow) {
    Shown s;
    hostkit::Node* number = row->childByName(roomRow ? "fangjianhao" : "jushu");
    s.number = textOf(number->childByName("shuzi"));
    if (roomRow)
        s.date = textOf(number->childByName("shijian"));
    for (int i = 1; i <= GameRecord::kMaxPlayers; ++i) {
        hostkit::Node* slot = row->childByName("wanjia" + std::to_string(i));
        if (slot == nullptr || !slot->isVisible())
            continue;
        hostkit::Node* name = slot->childByName("name");
        const bool badge = name->childByName("fangzhu")->isVisible();
        s.players.push_back(textOf(name) + (badge ? "*" : "") + " " +
                            textOf(slot->childByName("jifen")->childByName("jifenshu")));
    }
    return s;
}

// 2017-07-14 02:40:00 UTC: the 13th west of Greenwich, the 14th east of it.
const int kJuly14 = 1500000000;
const int kDay = 24 * 3600;

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
    }
    void TearDown() override { VX::VXAudioEngine::destroyInstance(); }

    std::vector<std::string> write(const std::vector<Room>& rooms) {
        return recordtest::writeRooms(writer_, "ann", rooms);
    }
    GameRecord* open(int expectedLoad = 1) {
        EXPECT_EQ(index_.LoadIndex("ann", recordtest::kIndexSuffix, true), expectedLoad);
        GameRecord* screen = hostkit::create<GameRecord>();
        if (screen != nullptr)
            scene_->add(screen);
        return screen;
    }
    std::vector<Shown> rows(hostkit::ListView* list, bool roomRows) {
        std::vector<Shown> out;
        for (hostkit::Widget* row : list->items())
            out.push_back(shownRow(row, roomRows));
        return out;
    }
    std::vector<std::string> keys(hostkit::ListView* list) {
        std::vector<std::string> out;
        for (hostkit::Widget* row : list->items())
            out.push_back(row->name());
        return out;
    }
    void tap(hostkit::Node* node) {
        ASSERT_NE(node, nullptr);
        driver_.tap(hktest::FrameDriver::centreOf(node));
        driver_.step();
    }
    hostkit::Node* backButton(GameRecord* screen) {
        return screen->getRoot()->childByName("base")->childByName("fanhui");
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    DBConfig db_;
    cIndexManger writer_; // the game writing during play
    cIndexManger index_;  // the launch that opens the records
    hostkit::Scene* scene_ = nullptr;
};

TEST_F(RecordsTest, RoomsNewestFirstWithTotalsTheMastersBadgeAndTheLocalDate) {
    recordtest::ZoneScope zone("EST5");
    const std::vector<std::string> k = write({
        {"2",
         "111111",
         "Tom",
         kJuly14 - 2 * kDay,
         {{1, line(1, "Tom", {{"Tom", 5}, {"Ann", -5}})},
          {2, line(2, "Tom", {{"Tom", -12}, {"Ann", 12}})},
          {3, line(3, "Tom", {{"Tom", -1}, {"Ann", 1}})}}},
        // Entered but never finished a round: no row.
        {"3", "222222", "Bo", kJuly14 + kDay, {}},
        {"4",
         "333333",
         "Cy",
         kJuly14,
         {{1, line(1, "Cy", {{"Ann", 3}, {"Bo", -1}, {"Cy", -1}, {"Di", -1}})}}},
        // No name equals the master: no badge.
        {"3",
         "444444",
         "Zed",
         kJuly14 - kDay,
         {{1, line(1, "Zed", {{"Ann", 2}, {"Bo", 0}, {"Cy", -2}})}}},
    });
    GameRecord* screen = open();
    ASSERT_NE(screen, nullptr);
    hostkit::ListView* list = screen->getRoomList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemModel()->name(), "jilv1");
    EXPECT_TRUE(list->clipping());
    EXPECT_TRUE(list->bounce());
    EXPECT_EQ(keys(list), (std::vector<std::string>{k[2], k[3], k[0]}));
    const std::vector<Shown> shown = rows(list, true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].number, "333333");
    EXPECT_EQ(shown[0].date, "2017/07/13");
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Ann 3", "Bo -1", "Cy* -1", "Di -1"}));
    EXPECT_EQ(shown[1].date, "2017/07/12");
    EXPECT_EQ(shown[1].players, (std::vector<std::string>{"Ann 2", "Bo 0", "Cy -2"}));
    EXPECT_EQ(shown[2].number, "111111");
    EXPECT_EQ(shown[2].date, "2017/07/11");
    EXPECT_EQ(shown[2].players, (std::vector<std::string>{"Tom* -8", "Ann 8"}));
}

TEST_F(RecordsTest, TheDateFollowsTheDevicesTimeZone) {
    write({{"2", "111111", "Tom", kJuly14, {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})}}}});
    {
        recordtest::ZoneScope zone("CST-8");
        GameRecord* screen = open();
        EXPECT_EQ(rows(screen->getRoomList(), true).at(0).date, "2017/07/14");
        screen->removeFromParent();
    }
    recordtest::ZoneScope zone("EST5");
    GameRecord* screen = open();
    EXPECT_EQ(rows(screen->getRoomList(), true).at(0).date, "2017/07/13");
}

TEST_F(RecordsTest, ARoomsRoundsWithTheirScoresAndBackToTheSameList) {
    const std::vector<std::string> k = write({
        {"3",
         "555555",
         "Bo",
         kJuly14,
         {{1, line(1, "Bo", {{"Ann", 4}, {"Bo", -2}, {"Cy", -2}})},
          {2, line(2, "Bo", {{"Ann", -6}, {"Bo", 3}, {"Cy", 3}})}}},
        {"2", "666666", "Ann", kJuly14 - kDay, {{1, line(1, "Ann", {{"Ann", 1}, {"Tom", -1}})}}},
    });
    GameRecord* screen = open();
    ASSERT_EQ(screen->getRoomList()->itemCount(), 2u);
    const std::vector<std::string> before = keys(screen->getRoomList());
    EXPECT_EQ(before, (std::vector<std::string>{k[0], k[1]}));
    // Totals over both rounds.
    EXPECT_EQ(rows(screen->getRoomList(), true)[0].players,
              (std::vector<std::string>{"Ann -2", "Bo* 1", "Cy 1"}));

    tap(screen->getRoomList()->itemAt(0));
    hostkit::ListView* rounds = screen->getRoundList();
    ASSERT_NE(rounds, nullptr);
    EXPECT_EQ(screen->getRoomList(), nullptr);
    EXPECT_EQ(screen->getRoot()->name(), "Record02");
    EXPECT_EQ(textOf(screen->getRoot()->findByName("fanghao")->childByName("shuzi")), "555555");
    const std::vector<Shown> shown = rows(rounds, false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].number, "1");
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Ann 4", "Bo* -2", "Cy -2"}));
    EXPECT_EQ(shown[1].number, "2");
    EXPECT_EQ(shown[1].players, (std::vector<std::string>{"Ann -6", "Bo* 3", "Cy 3"}));
    EXPECT_TRUE(hktest::playedEffects().empty()) << "no click sound on the way in";

    // Back: the room list again, rebuilt in the same order; then close.
    tap(backButton(screen));
    ASSERT_NE(screen->getRoomList(), nullptr);
    EXPECT_EQ(screen->getRoundList(), nullptr);
    EXPECT_EQ(keys(screen->getRoomList()), before);
    EXPECT_EQ(hktest::playedEffects(), (std::vector<std::string>{"sound/click01.mp3"}));
    hostkit::RefPtr<GameRecord> keep(screen);
    tap(backButton(screen));
    EXPECT_EQ(screen->parent(), nullptr);
}

TEST_F(RecordsTest, RoundsStoredTwiceInARowCountOnceAndShortLinesStillShow) {
    write({{"2",
            "777777",
            "Tom",
            kJuly14,
            {{1, "NULL"},
             {2, line(1, "Tom", {{"Tom", 7}, {"Ann", -7}})},
             {3, line(1, "Tom", {{"Tom", 7}, {"Ann", -7}})},
             // Without the trailing space the last score still counts.
             {4, "2 Tom Tom -3 Ann 3"},
             // Round number only, then a name without a score.
             {5, "3"},
             {6, "4 Tom Tom"}}}});
    GameRecord* screen = open();
    ASSERT_EQ(screen->getRoomList()->itemCount(), 1u);
    EXPECT_EQ(rows(screen->getRoomList(), true)[0].players,
              (std::vector<std::string>{"Tom* 4", "Ann -4"}));
    screen->onPush(screen->getRoomList()->itemAt(0));
    const std::vector<Shown> shown = rows(screen->getRoundList(), false);
    ASSERT_EQ(shown.size(), 4u) << "the leading NULL and the repeated round 1 show no row";
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Tom* 7", "Ann -7"}));
    EXPECT_EQ(shown[1].players, (std::vector<std::string>{"Tom* -3", "Ann 3"}));
    EXPECT_EQ(shown[2].number, "3");
    EXPECT_TRUE(shown[2].players.empty());
    EXPECT_EQ(shown[3].players, (std::vector<std::string>{"Tom* "}));
}

TEST_F(RecordsTest, AtMostThirtyRoomsAreExaminedAndAnUnfinishedOneUsesUpItsPlace) {
    std::vector<Room> rooms;
    for (int i = 0; i < 32; ++i) {
        Room r{"2", std::to_string(100000 + i), "Tom", kJuly14 + i * 60, {}};
        // The newest room was re-entered with its master known but never finished a round.
        r.rounds.push_back({1, i == 31 ? "NULL" : line(1, "Tom", {{"Tom", i}, {"Ann", -i}})});
        rooms.push_back(r);
    }
    write(rooms);
    GameRecord* screen = open();
    const std::vector<Shown> shown = rows(screen->getRoomList(), true);
    // 30 examined, 31 (unfinished) to 2: 29 rows, newest first.
    ASSERT_EQ(shown.size(), 29u);
    EXPECT_EQ(shown.front().number, "100030");
    EXPECT_EQ(shown.back().number, "100002");
}

TEST_F(RecordsTest, NoRecordsOrADamagedIndexShowAnEmptyList) {
    GameRecord* screen = open(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getRoomList()->itemCount(), 0u);
    screen->removeFromParent();

    driver_.folder().write("ann.GameIndexData.db", "not a script file at all");
    screen = open(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getRoomList()->itemCount(), 0u);
}

TEST_F(RecordsTest, ADamagedOrMissingRoomFileLeavesOnlyThatRecordOut) {
    const std::vector<std::string> k = write({
        {"2", "111111", "Tom", kJuly14, {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})}}},
        {"2", "222222", "Tom", kJuly14 + 60, {{1, line(1, "Tom", {{"Tom", 2}, {"Ann", -2}})}}},
        {"3",
         "333333",
         "Bo",
         kJuly14 + 120,
         {{1, line(1, "Bo", {{"Ann", 3}, {"Bo", -2}, {"Cy", -1}})}}},
        {"2", "444444", "Tom", kJuly14 + 180, {{1, line(1, "Tom", {{"Tom", 4}, {"Ann", -4}})}}},
    });
    driver_.folder().write("ann.2-" + k[1] + ".db", "\x01\x02 damaged");
    ASSERT_EQ(std::remove(driver_.folder().file("ann.3-" + k[2] + ".db").c_str()), 0);
    GameRecord* screen = open(-1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(keys(screen->getRoomList()), (std::vector<std::string>{k[3], k[0]}));
}

// A room file damaged in every way the device can leave it: the record is left out, or (a file
// cut at a group, which still reads) shows the rounds that survive; the records before and
// after it always show.
TEST_F(RecordsTest, EveryKindOfDamagedRoomFileLeavesTheOtherRecordsShown) {
    struct Damage {
        const char* name;
        bool leftOut;
        std::function<void(const std::string& file, const std::string& bytes)> apply;
    };
    const std::vector<Damage> damages = {
        {"empty", true,
         [&](const std::string& f, const std::string&) { driver_.folder().write(f, ""); }},
        {"cut mid-way", false,
         [&](const std::string& f, const std::string& b) {
             driver_.folder().write(f, b.substr(0, b.size() / 2));
         }},
        {"cut by one byte", false,
         [&](const std::string& f, const std::string& b) {
             driver_.folder().write(f, b.substr(0, b.size() - 1));
         }},
        {"garbage", true,
         [&](const std::string& f, const std::string&) {
             driver_.folder().write(f, std::string("\0\xff\x80[=,]\r\n\0", 10));
         }},
        {"a directory", true,
         [&](const std::string& f, const std::string&) {
             ASSERT_EQ(std::remove(driver_.folder().file(f).c_str()), 0);
             ASSERT_EQ(mkdir(driver_.folder().file(f).c_str(), 0700), 0);
         }},
    };
    int user = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // A player of its own for each case.
        const std::string name = "p" + std::to_string(++user);
        writer_.LoadIndex(name, recordtest::kIndexSuffix, true);
        const std::vector<std::string> k = recordtest::writeRooms(
            writer_, name,
            {
                {"2", "111111", "Tom", kJuly14, {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})}}},
                {"2",
                 "222222",
                 "Tom",
                 kJuly14 + 60,
                 {{1, line(1, "Tom", {{"Tom", 2}, {"Ann", -2}})}}},
                {"2",
                 "333333",
                 "Tom",
                 kJuly14 + 120,
                 {{1, line(1, "Tom", {{"Tom", 3}, {"Ann", -3}})}}},
            });
        const std::string file = name + ".2-" + k[1] + ".db";
        d.apply(file, driver_.folder().read(file));
        index_.LoadIndex(name, recordtest::kIndexSuffix, true);
        GameRecord* screen = hostkit::create<GameRecord>();
        ASSERT_NE(screen, nullptr);
        scene_->add(screen);
        const std::vector<std::string> shown = keys(screen->getRoomList());
        if (d.leftOut) {
            EXPECT_EQ(shown, (std::vector<std::string>{k[2], k[0]}));
        }
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front(), k[2]);
        EXPECT_EQ(shown.back(), k[0]);
        screen->removeFromParent();
    }
}

// Result lines as a damaged file can hold them: a CR LF ending, a very long line.
TEST_F(RecordsTest, ResultLinesWithACarriageReturnOrOfGreatLength) {
    std::string huge = "2 Tom Tom 1 Ann -1 ";
    for (int i = 0; i < 100000; ++i)
        huge += "X 1 ";
    write({{"2",
            "111111",
            "Tom",
            kJuly14,
            {{1, "1 Tom Tom 5 Ann -5\r\n"}, {2, huge}, {3, "3 Tom Tom 2 Ann -2\r"}}}});
    GameRecord* screen = open();
    ASSERT_EQ(screen->getRoomList()->itemCount(), 1u);
    EXPECT_EQ(rows(screen->getRoomList(), true)[0].players,
              (std::vector<std::string>{"Tom* 8", "Ann -8"}));
    screen->onPush(screen->getRoomList()->itemAt(0));
    const std::vector<Shown> shown = rows(screen->getRoundList(), false);
    ASSERT_EQ(shown.size(), 3u);
    // Scores are shown as stored; a text widget shows a control character as "_".
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Tom* 5", "Ann -5__"}));
    EXPECT_EQ(shown[1].players.size(), 4u);
    EXPECT_EQ(shown[2].players, (std::vector<std::string>{"Tom* 2", "Ann -2_"}));
}

TEST_F(RecordsTest, DamagedLinesAndModesNeitherCrashNorOverrunTheRow) {
    write({
        // A mode no table has: four slots at most.
        {"9",
         "999999",
         "A",
         kJuly14,
         {{1, "1 A A 1 B 2 C 3 D 4 E 5 F 6 "}, {2, "2 A A 1 B"}, {3, "3 A"}}},
        {"-1", "888888", "A", kJuly14 - 60, {{1, "1 A A 1 B 2 "}}},
    });
    GameRecord* screen = open();
    const std::vector<Shown> shown = rows(screen->getRoomList(), true);
    // Mode "-1" seats nobody: its row names no player and is left out.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"A* 2", "B 2", "C 3", "D 4"}));
    screen->onPush(screen->getRoomList()->itemAt(0));
    const std::vector<Shown> rounds = rows(screen->getRoundList(), false);
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[0].players.size(), 4u) << "five pairs or more: four shown";
    EXPECT_EQ(rounds[1].players, (std::vector<std::string>{"A* 1", "B "}));
    EXPECT_TRUE(rounds[2].players.empty());
}

TEST_F(RecordsTest, ARecordKeyWithoutItsSequenceNumberShowsWhole) {
    write({{"2", "777777", "Tom", kJuly14, {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})}}}});
    // An index written by an older build: the key is the bare room number.
    LevelManage stored;
    ASSERT_TRUE(stored.loadScript2("ann.GameIndexData.db", true));
    ASSERT_EQ(stored.getLevels("2")->changeStrValue("roomNum1", "777777"), 1);
    ASSERT_TRUE(stored.SaveToFile("ann.GameIndexData.db", true));
    GameRecord* screen = open();
    ASSERT_EQ(screen->getRoomList()->itemCount(), 1u);
    EXPECT_EQ(screen->getRoomList()->itemAt(0)->name(), "777777");
    EXPECT_EQ(rows(screen->getRoomList(), true)[0].number, "777777");
    screen->onPush(screen->getRoomList()->itemAt(0));
    EXPECT_EQ(textOf(screen->getRoot()->findByName("fanghao")->childByName("shuzi")), "777777");
    EXPECT_EQ(screen->getRoundList()->itemCount(), 1u);
}

// A second load of the index (the records button pressed again) frees the room files the first
// screen was filled from; its rows find their room again by key.
TEST_F(RecordsTest, ARowPressedAfterTheIndexWasLoadedAgainReadsTheNewLoad) {
    write({{"2",
            "111111",
            "Tom",
            kJuly14,
            {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})},
             {2, line(2, "Tom", {{"Tom", 2}, {"Ann", -2}})}}}});
    GameRecord* screen = open();
    ASSERT_EQ(index_.LoadIndex("ann", recordtest::kIndexSuffix, true), 1);
    tap(screen->getRoomList()->itemAt(0));
    EXPECT_EQ(screen->getRoundList()->itemCount(), 2u);
    EXPECT_EQ(textOf(screen->getRoot()->findByName("fanghao")->childByName("shuzi")), "111111");
}

// The index loaded again while the round list is open (another records button press, a new
// record written): back rebuilds the room list from the new load, and its rows open.
TEST_F(RecordsTest, TheIndexLoadedAgainWhileTheRoundListIsOpen) {
    const std::vector<std::string> k =
        write({{"2", "111111", "Tom", kJuly14, {{1, line(1, "Tom", {{"Tom", 1}, {"Ann", -1}})}}}});
    GameRecord* screen = open();
    tap(screen->getRoomList()->itemAt(0));
    ASSERT_EQ(screen->getRoundList()->itemCount(), 1u);
    // The game writes a newer room meanwhile, from the index as stored with its start times.
    ASSERT_EQ(writer_.LoadIndex("ann", recordtest::kIndexSuffix, true), 1);
    const std::vector<std::string> k2 =
        write({{"3",
                "222222",
                "Bo",
                kJuly14 + 60,
                {{1, line(1, "Bo", {{"Bo", 2}, {"Cy", -1}, {"Ann", -1}})},
                 {2, line(2, "Bo", {{"Bo", 1}, {"Cy", 0}, {"Ann", -1}})}}}});
    ASSERT_EQ(index_.LoadIndex("ann", recordtest::kIndexSuffix, true), 1);
    EXPECT_EQ(screen->getRoundList()->itemCount(), 1u) << "the shown rounds stay as they were";
    tap(backButton(screen));
    ASSERT_NE(screen->getRoomList(), nullptr);
    EXPECT_EQ(keys(screen->getRoomList()), (std::vector<std::string>{k2[0], k[0]}));
    tap(screen->getRoomList()->itemAt(0));
    ASSERT_NE(screen->getRoundList(), nullptr);
    EXPECT_EQ(rows(screen->getRoundList(), false).at(1).players,
              (std::vector<std::string>{"Bo* 1", "Cy 0", "Ann -1"}));
}

// The older ring store and its two list fillers.
class RecordRingTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        auto* user = new LevelManage;
        auto* group = new Levels;
        group->insert("Id", "1234");
        user->insert("userdb", group);
        player_.insert("userdb", user);
    }
    cPlayer player_;
    GameRecordData ring_;
};

TEST_F(RecordRingTest, NextSlotWrapsAndPushesTheOldestAlong) {
    EXPECT_EQ(ring_.getPlayerID(), "1234");
    EXPECT_EQ(ring_.getRecordFileName(3), "1234_0003.conf");
    struct Case {
        int begin, end, newEnd, newBegin;
    };
    for (const Case& c : {Case{1, 1, 2, 1}, Case{1, 4, 5, 1}, Case{1, 5, 1, 2}, Case{3, 2, 3, 4},
                          Case{4, 3, 4, 5}, Case{1, 5, 1, 2}, Case{0, -3, 2, 1}}) {
        ring_.setBegin(c.begin);
        ring_.setEnd(c.end);
        EXPECT_EQ(ring_.calNext(), c.newEnd) << c.begin << "," << c.end;
        EXPECT_EQ(ring_.getEnd(), c.newEnd);
        EXPECT_EQ(ring_.getBegin(), c.newBegin) << c.begin << "," << c.end;
    }
    EXPECT_EQ(hostkit::Settings::get().getInt("1234EndRecordNum"), 2);
    EXPECT_EQ(ring_.calLast(), 0);
}

TEST_F(RecordRingTest, TheRingKeepsTheFiveNewestGamesOldestFirst) {
    ring_.setBegin(1);
    ring_.setEnd(1);
    ring_.newRecord("");
    EXPECT_EQ(ring_.getEnd(), 1) << "an empty text is not written";
    for (int g = 1; g <= 7; ++g) {
        ring_.newRecord("2 10000" + std::to_string(g) + " 17:0" + std::to_string(g) + " g" +
                        std::to_string(g) + " Tom");
        ring_.recordOneData(line(1, "Tom", {{"Tom", g}, {"Ann", -g}}));
        ring_.recordOneData(line(2, "Tom", {{"Tom", 1}, {"Ann", -1}}));
    }
    ring_.recordOneData("");
    EXPECT_EQ(ring_.readFromFile(0), "");
    EXPECT_EQ(ring_.readFromFile(6), "");
    ring_.readAllData();
    const GameRecordData::Records& games = ring_.getRecords();
    // Seven games in a ring of five slots: the five newest, oldest first.
    EXPECT_EQ(ring_.getBegin(), 4);
    EXPECT_EQ(ring_.getEnd(), 3);
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games.at(1).at(0).at(1), "100003");
    EXPECT_EQ(games.at(5).at(0).at(1), "100007");
    EXPECT_EQ(games.at(5).size(), 3u);
    EXPECT_EQ(games.at(5).at(1), (std::vector<std::string>{"1", "Tom", "Tom", "7", "Ann", "-7"}));

    // The room list and the round list from the ring.
    GameRecord* screen = open(0);
    screen->loadData();
    std::vector<Shown> shown = rows(screen->getRoomList(), true);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].number, "100003");
    EXPECT_EQ(shown[0].date, "17:03");
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Tom* 4", "Ann -4"}));
    EXPECT_EQ(screen->getRoomList()->itemAt(0)->tag(), 1);
    ASSERT_TRUE(screen->loadUI2(5));
    shown = rows(screen->getRoundList(), false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].players, (std::vector<std::string>{"Tom* 7", "Ann -7"}));
    EXPECT_EQ(textOf(screen->getRoot()->findByName("fanghao")->childByName("shuzi")), "100007");
    ASSERT_TRUE(screen->loadUI2(99));
    EXPECT_EQ(screen->getRoundList()->itemCount(), 0u);

    // Emptying the newest slot leaves the pointers; the newest game reads back empty.
    ring_.removeLastRecord();
    EXPECT_EQ(ring_.readFromFile(ring_.getEnd()), "");
    ring_.readAllData();
    EXPECT_EQ(ring_.getRecords().size(), 4u);
    ring_.addNewData();
    EXPECT_EQ(ring_.getRecords().size(), 5u);
    EXPECT_TRUE(ring_.getRecords().at(5).empty());
}

// Ring pointers in the settings that lie outside the five slots (an older build, a hand edit)
// write no file outside the ring; the next game goes to a slot of the ring again.
TEST_F(RecordRingTest, PointersOutsideTheRingWriteNoFileOutsideIt) {
    ring_.setBegin(2);
    ring_.setEnd(9);
    ring_.recordOneData("1 Tom Tom 1 Ann -1 ");
    ring_.removeLastRecord();
    EXPECT_FALSE(driver_.folder().has("1234_0009.conf"));
    ring_.newRecord("2 100001 17:01 g1 Tom");
    EXPECT_EQ(ring_.getEnd(), 1);
    EXPECT_EQ(ring_.readFromFile(1), "2 100001 17:01 g1 Tom\n");
}

// A player id from the server that cannot name a file: nothing is written or read anywhere.
TEST_F(RecordRingTest, AnIdThatCannotNameAFileWritesNothing) {
    player_.getLevel("userdb", "userdb")->changeStrValue("Id", "../x");
    ring_.setBegin(1);
    ring_.setEnd(1);
    ring_.newRecord("2 100001 17:01 g1 Tom");
    ring_.recordOneData("1 Tom Tom 1 Ann -1 ");
    EXPECT_FALSE(driver_.folder().has("../x_0002.conf"));
    EXPECT_EQ(ring_.readFromFile(2), "");
    ring_.readAllData();
    EXPECT_TRUE(ring_.getRecords().empty());
}

TEST(RecordParse, FieldsAndLines) {
    EXPECT_EQ(GameRecord::parseData("  1 Tom  Tom 5 "),
              (std::vector<std::string>{"1", "Tom", "Tom", "5"}));
    EXPECT_TRUE(GameRecord::parseData("").empty());
    EXPECT_EQ(GameRecordData::parseFile("a b\n\nc\nd e"),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}, {"d", "e"}}));
}

} // namespace
