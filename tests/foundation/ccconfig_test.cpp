/*
 * Checks CCConfig, which holds settings, server tables and connection state and makes calls into
 * Java. Scripts and server tables are built in memory from Levels records, set on the
 * configuration and read back through its lookups. The Java tests run against a JavaBridge that
 * records calls, misses and live strings, and the reset tests follow ResetData into cPlayer and
 * RoomLogic. The configuration, the bridge and the room logic are reached through shared
 * instances, so the tests make their own configuration and reset the bridge before counting on it.
 */
#include "CConfig/CCConfig.h"
#include "Interface/RoomEventMessage.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBridge.h"
#include "playerdb/cPlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using hostkit::JavaBridge;
using hostkit::JavaValue;

// A game-server entry as the login reply MSG_SERVER_TABLE_ANSWER carries it.
Levels* entry(const std::string& room, const std::string& gameType) {
    // The record is allocated here and handed to a group's insert by table; the tests do not
    // delete it themselves.
    Levels* e = new Levels();
    e->insert("IPv4", "127.0.0.1");
    e->insert("PORT", "9000");
    e->insert("GameType", gameType);
    e->insert("GameRoom", room);
    return e;
}

// Groups "G13_Corvell_<n>" holding entries named by a room prefix.
sLevelManage* table(const std::vector<std::vector<std::string>>& groups) {
    sLevelManage* t = new sLevelManage();
    int n = 1;
    for (const auto& names : groups) {
        LevelManage* group = new LevelManage();
        // The type number is one higher than the number in the group's name: entries of
        // "G13_Corvell_1" carry "G13_Corvell_2". A test can so tell that a mode came from the
        // record's GameType and not from the group name.
        const std::string type = "G13_Corvell_" + std::to_string(n + 1);
        for (const std::string& name : names)
            group->insert(name, entry(name + "0000", type));
        // n grows only after the name is built, so the first group is number 1 and its entries,
        // filled above, already used n + 1 = 2.
        t->insert("G13_Corvell_" + std::to_string(n++), group);
    }
    return t;
}

// The text is cut only when something stands on both sides of the first "=". "a=b=c" gives "b=c",
// while "=123" and "id=" have an empty side and stay whole.
TEST(CCConfig, JumpRoomIdKeepsThePartAfterTheFirstEquals) {
    const std::pair<const char*, const char*> cases[] = {
        {"id=123456", "123456"},
        {"123456", "123456"},
        {"=123", "=123"},
        {"id=", "id="},
        {"a=b=c", "b=c"},
        {"", ""},
        {"0", "0"},
        {"=", "="},
    };
    CCConfig config;
    // Before anything is set the id reads "-1", which differs from the empty text an empty input
    // leaves behind.
    EXPECT_EQ(config.getJumpRoomId(), "-1");
    for (const auto& c : cases) {
        config.setJumpRoomId(c.first);
        EXPECT_EQ(config.getJumpRoomId(), c.second) << c.first;
    }
}

TEST(CCConfig, JumpRoomEntryTakesJavasText) {
    CCConfig config;
    JavaBridge& java = JavaBridge::get();
    // The bridge is shared by the tests, so strings left from an earlier one would spoil the live
    // count checked at the end.
    java.reset();
    hostkit::JavaString text = java.newString("room=654321");
    // The entry is called directly, as Java would call it. It gets no configuration argument, so a
    // CCConfig must be alive for it to find.
    Java_org_hostkit_cpp_AppActivity_responseJumpRoomData(&java, nullptr, text);
    EXPECT_EQ(config.getJumpRoomId(), "654321");
    // A count of 0 covers the string made by newString above as well, so by now it has been
    // released.
    EXPECT_EQ(java.liveStringCount(), 0u);
}

TEST(CCConfig, GameModeIsTheClampedNumberAfterTheSecondUnderscore) {
    // Reading stops at the first character that is no digit ("12abc" gives 12), and text without a
    // leading number gives 0. In "a_b_c_7" the second underscore is followed by "c_7", so the 7 is
    // not reached and the result is 0. Numbers too large for an int end at INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"G13_Corvell_3", 3},
        {"G13", 0},
        {"G13_Corvell", 0},
        {"", 0},
        {"G13_Corvell_12abc", 12},
        {"G13_Corvell_x", 0},
        {"G13_Corvell_-4", -4},
        {"G13_Corvell_99999999999999999999", INT_MAX},
        {"G13_Corvell_-99999999999999999999", INT_MIN},
        {"a_b_c_7", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCConfig::gameModeOf(c.first), c.second) << c.first;
}

TEST(CCConfig, RoomNumberLookupMatchesTheEntryNamePrefix) {
    CCConfig config;
    // -7 is a marker that no entry here would produce, so finding it unchanged proves that a
    // failed lookup leaves the mode alone.
    int mode = -7;
    EXPECT_EQ(config.getGameSrvIpByRoomNumber(205678, mode), nullptr) << "no table";
    EXPECT_EQ(mode, -7);

    // Room 205678 begins with "20", the first entry of the second group. That entry's room is
    // "200000" and its type "G13_Corvell_3", hence mode 3.
    config.setAllGameSrvIPData(table({{"10"}, {"20", "3"}}));
    Levels* found = config.getGameSrvIpByRoomNumber(205678, mode);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getStrValue("GameRoom"), "200000");
    EXPECT_EQ(mode, 3);

    mode = -7;
    EXPECT_EQ(config.getGameSrvIpByRoomNumber(5678, mode), nullptr);
    // A one-digit number finds nothing even though an entry is named by exactly that digit.
    EXPECT_EQ(config.getGameSrvIpByRoomNumber(3, mode), nullptr) << "one digit, entry \"3\"";
    EXPECT_EQ(config.getGameSrvIpByRoomNumber(-12, mode), nullptr);
    EXPECT_EQ(mode, -7);

    // The new table takes the place of the old one. The same number 5678 that failed before now
    // matches "56", so a four-digit number can match too; its entry sits in group 1 and carries
    // type 2.
    config.setAllGameSrvIPData(table({{"56"}}));
    found = config.getGameSrvIpByRoomNumber(5678, mode);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getStrValue("GameRoom"), "560000");
    EXPECT_EQ(mode, 2);
}

// A successful group lookup returns a record of that group and also stores the group's size, which
// getGameSrvEntryCount then reports. The count therefore belongs to the last group found and must
// be read before the next lookup.
TEST(CCConfig, GroupLookupCountsTheGroupsEntries) {
    CCConfig config;
    EXPECT_EQ(config.getGameSrvIPDate("G13_Corvell_1"), nullptr);
    config.setAllGameSrvIPData(table({{"10"}, {"20", "21", "22"}}));
    EXPECT_EQ(config.getGameSrvIPDate("G13_Corvell_9"), nullptr);
    // The failed lookup with a loaded table leaves the count at 0.
    EXPECT_EQ(config.getGameSrvEntryCount(), 0);
    Levels* first = config.getGameSrvIPDate("G13_Corvell_2");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStrValue("GameType"), "G13_Corvell_3");
    EXPECT_EQ(config.getGameSrvEntryCount(), 3);
    ASSERT_NE(config.getGameSrvIPDate("G13_Corvell_1"), nullptr);
    // The count is replaced and not added up: 3 entries from the earlier group, now 1.
    EXPECT_EQ(config.getGameSrvEntryCount(), 1);
}

TEST(CCConfig, CurrentServerServesRoomsWithTheSameTwoFirstCharacters) {
    struct Case {
        const char* gameRoom; // nullptr: the record has no "GameRoom"
        const char* room;
        bool matches;
    };
    // Both texts need at least two characters. "20" against "20" matches, but "2" against "2" does
    // not, although they are equal, and neither do two empty texts.
    const Case cases[] = {
        {"209999", "201234", true},
        {"209999", "211234", false},
        {"20", "20", true},
        {"2", "2", false},
        {"", "", false},
        {"209999", "2", false},
        {nullptr, "201234", false},
    };
    CCConfig config;
    int mode = -7;
    EXPECT_EQ(config.isChangeGameSrvIP("201234", mode), nullptr) << "no current record";
    for (const Case& c : cases) {
        Levels* record = new Levels();
        record->insert("GameType", "G13_Corvell_4");
        if (c.gameRoom)
            record->insert("GameRoom", c.gameRoom);
        // The configuration keeps this very record and not a copy, since the check below compares
        // the pointers.
        config.setCurrentGameSrv(record);
        mode = -7;
        Levels* found = config.isChangeGameSrvIP(c.room, mode);
        EXPECT_EQ(found, c.matches ? record : nullptr) << c.room;
        // On a match the mode comes from the record's GameType "G13_Corvell_4"; otherwise the
        // marker -7 must survive.
        EXPECT_EQ(mode, c.matches ? 4 : -7) << c.room;
    }
}

TEST(CCConfig, ConfigGroupValuesOrTheLineAndFileBox) {
    CCConfig config;
    // Message boxes are collected outside the configuration, so the list is emptied before two are
    // counted.
    hostkit::clearMessageBoxes();
    LevelManage script;
    // A script without a "Config" group and a null script fail alike: result 0 and one box for
    // each call.
    EXPECT_EQ(config.setConfig(&script), 0);
    EXPECT_EQ(config.setConfig(nullptr), 0);
    auto boxes = hostkit::messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(boxes[0].text.rfind("LINE = ", 0), 0u);
    EXPECT_NE(boxes[0].text.find(": FILE = "), std::string::npos);
    EXPECT_EQ(boxes[0].title, "");

    Levels* group = new Levels();
    group->insert("basicwidth", 1136);
    group->insert("basicHeight", 640);
    group->insert("javaStr", "org/hostkit/cpp/AppActivity");
    group->insert("Server", "http://update.example/");
    group->insert("MasterFile", "master.txt");
    group->insert("Ver", "1.0.3");
    // The same script that was refused above becomes acceptable once the group is in it.
    script.insert("Config", group);
    EXPECT_EQ(config.setConfig(&script), 1);
    EXPECT_EQ(config.getConfigScript(), &script);
    EXPECT_EQ(config.getDesignWidth(), 1136);
    EXPECT_EQ(config.getDesignHeight(), 640);
    EXPECT_EQ(config.getJavaClass(), "org/hostkit/cpp/AppActivity");
    EXPECT_EQ(config.getServer(), "http://update.example/");
    EXPECT_EQ(config.getMasterFile(), "master.txt");
    EXPECT_EQ(config.getVer(), "1.0.3");
}

// Gives each test a configuration whose "javaStr" names the Java class, which the call forms
// without a class argument use as their target. The bridge is emptied before and after, so calls,
// misses and live strings count from zero.
class CCConfigJava : public ::testing::Test {
protected:
    void SetUp() override {
        java_.reset();
        Levels* group = new Levels();
        group->insert("javaStr", kClass);
        script_.insert("Config", group);
        // If this fails, the test body is not run, as the calls would have no class to go to.
        ASSERT_EQ(config_.setConfig(&script_), 1);
    }
    void TearDown() override { java_.reset(); }

    static constexpr const char* kClass = "org/hostkit/cpp/AppActivity";
    JavaBridge& java_ = JavaBridge::get();
    // Declared before config_ and so destroyed after it, because the configuration keeps a pointer
    // to this script.
    LevelManage script_;
    CCConfig config_;
};

// With nothing declared on the bridge every call here ends as a miss. The default depends on the
// form: false, an empty text, or 0, but -10000000 for the int form without arguments.
TEST_F(CCConfigJava, MissingMethodsGiveTheDefaultAnswers) {
    EXPECT_FALSE(config_.CallJavaFun("requestLoginWX"));
    EXPECT_FALSE(config_.CallJavaFun("m", 1));
    EXPECT_FALSE(config_.CallJavaFun("m", std::string("a")));
    EXPECT_FALSE(config_.CallJavaFun("Command", 2000, "null"));
    EXPECT_FALSE(config_.CallJavaFun("m", "a", "b"));
    EXPECT_FALSE(config_.CallJavaFun("requestShareToWX", "a", "b", "c"));
    EXPECT_FALSE(config_.CallJavaFun("requestPay", "a", "b", "c", "d"));
    EXPECT_EQ(config_.CallJavaFunRet("m"), -10000000);
    EXPECT_EQ(config_.CallJavaFunRet("m", 5), 0);
    EXPECT_EQ(config_.CallJavaFunRet("m", std::string("a")), 0);
    EXPECT_FALSE(config_.checkNetWork(1));
    EXPECT_EQ(config_.getIp(), "");
    EXPECT_EQ(config_.CallJavaFunRetString("m", "a"), "");
    EXPECT_EQ(config_._CallJavaFunRetString("other/Class", "m"), "");
    EXPECT_TRUE(java_.calls().empty());
    // 14 is one miss for each call above, with checkNetWork and getIp included, as they look up a
    // Java method too.
    EXPECT_EQ(java_.misses().size(), 14u);
    // Strings made for the arguments must be released even when the method turns out to be
    // missing.
    EXPECT_EQ(java_.liveStringCount(), 0u);
}

// Each form looks its method up under the signature of its argument and result types.
TEST_F(CCConfigJava, EachFormLooksUpItsOwnSignature) {
    const std::string s = "Ljava/lang/String;";
    const std::string in = std::string(kClass) + ".";
    config_.CallJavaFun("a");
    config_.CallJavaFun("b", 1);
    config_.CallJavaFun("c", std::string("x"));
    config_.CallJavaFun("d", 2, "x");
    config_.CallJavaFun("e", "x", "y");
    config_.CallJavaFun("f", "x", "y", "z");
    config_.CallJavaFun("g", "x", "y", "z", "w");
    config_.CallJavaFunRet("h");
    config_.CallJavaFunRet("i", std::string("x"));
    config_.CallJavaFunRet("j", 3);
    config_.CallJavaFunRetB("k", 4);
    config_.CallJavaFunRetString("l");
    config_.CallJavaFunRetString("m", "x");
    config_._CallJavaFunRetString("other/Class", "n");
    // Misses are listed in call order, so this list has to follow the sequence of calls above. The
    // last one carries its own class name because that form is told its class.
    EXPECT_EQ(java_.misses(), (std::vector<std::string>{
                                  in + "a ()V",
                                  in + "b (I)V",
                                  in + "c (" + s + ")V",
                                  in + "d (I" + s + ")V",
                                  in + "e (" + s + s + ")V",
                                  in + "f (" + s + s + s + ")V",
                                  in + "g (" + s + s + s + s + ")V",
                                  in + "h ()I",
                                  in + "i (" + s + ")I",
                                  in + "j (I)I",
                                  in + "k (I)Z",
                                  in + "l ()" + s,
                                  in + "m (" + s + ")" + s,
                                  "other/Class.n ()" + s,
                              }));
    EXPECT_EQ(java_.liveStringCount(), 0u);
}

TEST_F(CCConfigJava, PresentMethodsGetTheirArgumentsAndAnswer) {
    // A method is declared under its name and its signature together, so a call that builds
    // another signature would miss it and give the default answer.
    java_.declareStatic(kClass, "Command", "(ILjava/lang/String;)V", JavaValue());
    java_.declareStatic(kClass, "requestPay",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                        "String;)V",
                        JavaValue());
    java_.declareStatic(kClass, "count", "()I", JavaValue(42));
    // The answer is computed from the argument, so 21 coming back as 42 shows that the int arrived
    // and the result returned.
    java_.declareStatic(kClass, "twice", "(I)I", [](const std::vector<JavaValue>& a) {
        return JavaValue(a[0].asInt() * 2);
    });
    // The Java name is spelled "checkNetwork", unlike the C++ method checkNetWork that looks it
    // up.
    java_.declareStatic(kClass, "checkNetwork", "(I)Z", JavaValue(true));
    java_.declareStatic(kClass, "getImei", "()Ljava/lang/String;", JavaValue("35-209900-176148"));
    java_.declareStatic(kClass, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                        [](const std::vector<JavaValue>& a) { return JavaValue(a[0].asText()); });
    java_.declareStatic("other/Class", "name", "()Ljava/lang/String;", JavaValue("other"));

    EXPECT_TRUE(config_.CallJavaFun("Command", 2000, "null"));
    EXPECT_TRUE(config_.CallJavaFun("requestPay", "a", "b", "c", "d"));
    EXPECT_EQ(config_.CallJavaFunRet("count"), 42);
    EXPECT_EQ(config_.CallJavaFunRet("twice", 21), 42);
    EXPECT_TRUE(config_.checkNetWork(3));
    EXPECT_EQ(config_.getImei(), "35-209900-176148");
    EXPECT_EQ(config_.CallJavaFunRetString("echo", "hello"), "hello");
    EXPECT_EQ(config_._CallJavaFunRetString("other/Class", "name"), "other");

    auto calls = java_.calls();
    // Calls are recorded in the order made, so index 1 is requestPay and index 4 is checkNetwork.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].describe(), "Command(ILjava/lang/String;)V 2000 \"null\"");
    EXPECT_EQ(calls[1].args, (std::vector<JavaValue>{"a", "b", "c", "d"}));
    EXPECT_EQ(calls[4].args, (std::vector<JavaValue>{3}));
    EXPECT_EQ(java_.liveStringCount(), 0u) << "argument and result strings are released";
}

// A check succeeds while there is a token to take. Five tokens are first cut to two and one is
// taken, leaving 1; the next check takes that one, and the third finds none and fails.
TEST(CCConfig, HeartbeatCheckDrainsTokens) {
    CCConfig config;
    EXPECT_FALSE(config.checkHeat());
    for (int i = 0; i < 5; ++i)
        config.addHeartbeatToken();
    EXPECT_TRUE(config.checkHeat());
    EXPECT_EQ(config.heartbeatTokenCount(), 1u) << "down to two, then one more";
    EXPECT_TRUE(config.checkHeat());
    EXPECT_EQ(config.heartbeatTokenCount(), 0u);
    EXPECT_FALSE(config.checkHeat());
}

// Everything ResetData forgets, twice in a row (the second changes nothing more).
TEST(CCConfig, ResetDataForgetsTheRoomEverywhereAndTwiceEqualsOnce) {
    CCConfig config;
    // ResetData takes no argument and still changes this object, so the player has to exist before
    // it is called.
    cPlayer player;
    auto* tables = new sLevelManage();
    // Behind the group name the text runs as key and value in turn, so "roomNumber,201234" sets
    // the room number and "Gold,9" the gold.
    ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,acc,pid,Ann,Id,7,roomNumber,201234,"
                                  "roomPassword,55,SeatPos,2,TotalRoundPoint,acc:Ann:12},Gold,9]^]",
                                  true));
    player.insert(tables);
    player.setRoundALL(20);
    // The round data, the resume answer and the requested room get values other than their reset
    // ones, so that the reset can be seen.
    player.setIsRoundEND(true);
    config.setResumeAnswer(new Levels());
    RoomLogic::getSingletonPtr()->setRequestedRoomNumber("201234");
    for (int pass = 0; pass < 2; ++pass) {
        config.ResetData();
        // The reset values differ: the requested room number and SeatPos go back to "-1", the
        // other room keys to "0".
        EXPECT_EQ(RoomLogic::getSingletonPtr()->getRequestedRoomNumber(), "-1") << pass;
        const Levels* user = player.getLevel("userdb", "userdb");
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->getStrValue("roomNumber"), "0") << pass;
        EXPECT_EQ(user->getStrValue("roomPassword"), "0") << pass;
        EXPECT_EQ(user->getStrValue("SeatPos"), "-1") << pass;
        EXPECT_EQ(user->getStrValue("TotalRoundPoint"), "0") << pass;
        // Gold is no room value and must keep its 9.
        EXPECT_EQ(user->getStrValue("Gold"), "9") << pass;
        EXPECT_EQ(config.getResumeAnswer(), nullptr) << pass;
        EXPECT_EQ(player.getRoundALL(), 0) << pass;
        EXPECT_FALSE(player.getIsRoundEND()) << pass;
    }
}

// Keys the answer did not carry are not added; without the group only the rest is reset.
TEST(CCConfig, ResetDataAddsNoKeysAndCopesWithoutTheUserGroup) {
    CCConfig config;
    cPlayer player;
    auto* tables = new sLevelManage();
    ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,acc,roomNumber,201234]^]", true));
    player.insert(tables);
    config.ResetData();
    const Levels* user = player.getLevel("userdb", "userdb");
    EXPECT_EQ(user->getStrValue("roomNumber"), "0");
    // The entries are counted because reading a missing key as text would not tell it from one
    // with an empty value.
    EXPECT_EQ(user->entries()->count("SeatPos"), 0u);
    EXPECT_EQ(user->entries()->count("TotalRoundPoint"), 0u);
    // Without tables the player has no user group at all, yet the round count set next must still
    // go back to 0.
    player.insert(nullptr);
    player.setRoundALL(3);
    config.ResetData();
    EXPECT_EQ(player.getRoundALL(), 0);
}

// The configuration's end takes the room logic with it, observers still registered or not; an
// observer that ends later leaves without making it again.
TEST(CCConfig, ItsEndDestroysTheRoomLogic) {
    // Made before the configuration and held outside its block, so that it is still alive when the
    // configuration ends.
    auto observer = std::make_unique<RoomEventMessage>();
    {
        CCConfig config;
        ASSERT_NE(RoomLogic::existing(), nullptr);
        // The observer created before the configuration is already registered here, so the room
        // logic is destroyed with an observer still on its list.
        EXPECT_EQ(RoomLogic::existing()->roomObserverCount(), 1u);
    }
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    observer.reset();
    EXPECT_EQ(RoomLogic::existing(), nullptr);
}

// The values a new configuration has before any script, login or connection touches it.
TEST(CCConfig, StartsWithTheDocumentedFlagsAndCounters) {
    CCConfig config;
    EXPECT_FALSE(config.isDisconnected());
    EXPECT_FALSE(config.isSilentClose());
    EXPECT_FALSE(config.isSilentCheck());
    EXPECT_FALSE(config.isPingSuspended());
    EXPECT_FALSE(config.isFastPing());
    EXPECT_FALSE(config.isReconnectFailed());
    EXPECT_EQ(config.getReconnectCountdown(), 60);
    EXPECT_EQ(config.getReconnectOffers(), 0);
    EXPECT_EQ(config.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config.getAllGameSrvIPData(), nullptr);
    // The constructor makes the object the shared instance, which is how code that gets no
    // configuration passed in reaches it.
    EXPECT_EQ(Singleton<CCConfig>::mSingleton, &config);
}

} // namespace
