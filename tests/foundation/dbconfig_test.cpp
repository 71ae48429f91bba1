/*
 * Checks how DBConfig loads script tables from list files and hands them out by name.
 * LoadAutoSpript fills the launch table from the resource folders, and LoadHttpUpAutoSpript fills
 * a separate update table, preferring copies in the writable folder. Tests either use the sample
 * pack or write small scrambled scripts into a temporary folder, load a list and read values back.
 * Search paths and message boxes are shared by the process, so the fixture sets them up for each
 * test and puts the paths back. A second group of tests reads the sample pack itself and checks
 * its format and contents.
 */
#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "DBConfig/DBConfig.h"
#include "ScriptFixture.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostkit::Files;

// Writes a script file the way the game stores one: CR LF line ends, "[OVER]" last, scrambled
// with the file key. Source lines are separated by "\n".
void putScript(const std::string& path, const std::string& source) {
    // The function returns void because ASSERT_TRUE needs that. A failed write ends only this
    // helper, and the calling test goes on with a failure recorded.
    const std::string text = fixture::scriptFile(source);
    // Names such as "Script/Config.txt" need their folder to exist before the file is written.
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(Files::get().writeWhole(path, text.data(), text.size())) << path;
}

// Search paths as the game sets them, restored afterwards.
class DBConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files is one shared object, so the paths are remembered here for TearDown; otherwise
        // later tests would search this test's folder.
        savedPaths_ = Files::get().searchPaths();
        hostkit::clearMessageBoxes();
    }
    void TearDown() override { Files::get().setSearchPaths(savedPaths_); }
    void useSamplePack() { Files::get().setSearchPaths({HK_RES_DIR}); }
    // A resource folder of the test's own, below the writable one.
    std::string useOwnResources() {
        // The closing slash matters, because the tests append file names directly to the returned
        // path.
        std::string res = folder_.file("res/");
        fs::create_directories(res);
        // This folder becomes the sole search path, so a file missing here cannot be found in the
        // sample pack instead.
        Files::get().setSearchPaths({res});
        return res;
    }

    // Declared first, so the temporary folder exists before config_ is built and is still there
    // when config_ is destroyed.
    hktest::TestFolder folder_;
    DBConfig config_;
    std::vector<std::string> savedPaths_;
};

TEST_F(DBConfigTest, TheSamplePackLoadsAtLaunch) {
    useSamplePack();
    ASSERT_TRUE(config_.LoadAutoSpript("Script/DBConfigAuto.txt"));
    EXPECT_TRUE(hostkit::messageBoxes().empty());

    LevelManage* config = config_.getAutoSpript("Config");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->getLevels("Config"), nullptr);
    EXPECT_EQ(config->getLevels("Config")->getIntValue("basicwidth"), 1136);
    EXPECT_EQ(config->getLevels("Config")->getStrValue("Ver"), "1.0.0");
    EXPECT_TRUE(config->getObfuscate()); // "On=true": obfuscated in memory, read clear
    ASSERT_NE(config_.getAutoSpript("freeID"), nullptr);
    EXPECT_FALSE(config_.getAutoSpript("freeID")->getObfuscate());
    EXPECT_EQ(config_.getAutoSpript("freeID")->getLevels("ID")->getStrValue("OpenID"), "test01");

    // These two getters give the very tables stored under the names "cdataStructure" and
    // "dataStructure", not copies.
    EXPECT_EQ(config_.getdatatoC(), config_.getAutoSpript("cdataStructure"));
    EXPECT_EQ(config_.getdatatoS(), config_.getAutoSpript("dataStructure"));
    EXPECT_EQ(config_.getText2("NO_3", "Text_China"), "This room does not exist.");
    EXPECT_EQ(config_.getText("NO_3", "Text_China"), "This room does not exist.");
    EXPECT_EQ(config_.getText2("NO_11", "Text_China"), "has renewed the room.");
    // An unknown key and an unknown language group both give an empty text instead of an error.
    EXPECT_EQ(config_.getText2("NO_99", "Text_China"), "");
    EXPECT_EQ(config_.getText2("NO_3", "Text_English"), "");
    EXPECT_EQ(config_.getAutoSpript("Nothing"), nullptr);
    EXPECT_EQ(config_.getHttpUpAutoSpript("config"), nullptr); // not before the login load
}

// Reads the packed files as they lie on disk, unscrambles them with the file key and checks the
// stored form that putScript also produces.
TEST_F(DBConfigTest, PackedScriptsAreScrambledWithCrLfLinesAndOverLast) {
    for (const char* name :
         {"Script/Config.txt", "Script/DBConfigAuto.txt", "Server.ini", "DBHttpUpConfigAuto.txt"}) {
        SCOPED_TRACE(name);
        std::string bytes = Files::get().readText(std::string(HK_RES_DIR) + "/" + name);
        ASSERT_FALSE(bytes.empty());
        // A readable "[end]" in the raw bytes would mean the file was packed without scrambling.
        EXPECT_EQ(bytes.find("[end]"), std::string::npos); // not readable as it lies
        tool::EncryptData key = keys::fileKey();
        tool::aDecryptChar(reinterpret_cast<unsigned char*>(&bytes[0]),
                           static_cast<int>(bytes.size()), &key);
        // Keeps the subtraction below from wrapping around on a text shorter than "[OVER]".
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(bytes.substr(bytes.size() - 6), "[OVER]");
        EXPECT_EQ(bytes.find("\n//"), std::string::npos); // the writer keeps no comments
        // The search above needs a line end before the slashes, so a comment on the first line has
        // to be looked for separately.
        EXPECT_NE(bytes.compare(0, 2, "//"), 0);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                // i > 0 protects the look at the byte before, and ASSERT stops at the first bare
                // LF instead of reporting each one.
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
            }
        }
    }
}

// Guards the sample pack: every key a screen or sender reads must be there, non-empty.
TEST_F(DBConfigTest, TheSamplePackHoldsEveryTextTemplateAndSetting) {
    useSamplePack();
    ASSERT_TRUE(config_.LoadAutoSpript("Script/DBConfigAuto.txt"));
    ASSERT_TRUE(config_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));

    // The numbering has gaps: Error_9, Error_10, Error_13 and Question_4 are not asked for. A text
    // that a screen starts to use has to be added here to be guarded.
    std::vector<std::string> texts = {"OK_1",       "Error_1",    "Error_2",    "Error_3",
                                      "Error_4",    "Error_5",    "Error_6",    "Error_7",
                                      "Error_8",    "Error_11",   "Error_12",   "Error_14",
                                      "Question_1", "Question_2", "Question_3", "Question_5",
                                      "Question_6", "Question_7", "Question_8"};
    for (int i = 1; i <= 25; ++i)
        texts.push_back("NO_" + std::to_string(i));
    for (int i = 1; i <= 6; ++i) {
        texts.push_back("PID_" + std::to_string(i));
        texts.push_back("GAME_" + std::to_string(i));
    }
    for (int i = 1; i <= 12; ++i)
        texts.push_back("CHAT_" + std::to_string(i));
    for (const std::string& key : texts)
        EXPECT_NE(config_.getText2(key, "Text_China"), "") << key;

    struct Group {
        std::string script;
        std::string group;
        std::vector<std::string> keys;
    };
    // One row names a script, a group in it and the keys that must have a value. A script may
    // appear in several rows.
    const std::vector<Group> groups = {
        {"Config",
         "Config",
         {"basicwidth", "basicHeight", "javaStr", "Server", "MasterFile", "Ver"}},
        {"freeID", "ID", {"OpenID", "Pass"}},
        {"cdataStructure", "User", {"name", "pass", "pid"}},
        {"cdataStructure", "GameType", {"GameType"}},
        {"cdataStructure", "JoinGameType", {"GameType", "Room"}},
        {"cdataStructure",
         "GameNumberType",
         {"GameNumber", "SelectHorse", "HorseSuit", "HorsePoint", "RoomMode", "head"}},
        {"cdataStructure", "JoinRoom", {"roomNumber", "roomPassword", "head", "RoomMode"}},
        {"dataStructure", "PublicMsgPak", {"Account"}},
        {"dataStructure", "PokerInfo", {"PokerSuit", "PokerPoint"}},
        {"dataStructure", "PokerSpecialType", {"SpecialType"}},
        {"dataStructure", "GameChatInfo", {"Account", "ChatID", "Sex"}},
        {"dataStructure",
         "oneRoomType",
         {"SeatNum", "NickName", "head", "Master", "Online", "TotalPoint", "LastTotalPoint",
          "TRPToNow", "StartType", "SartType", "SelectHorse", "HorseSuit", "HorsePoint"}},
    };
    for (const Group& g : groups) {
        LevelManage* script = config_.getAutoSpript(g.script);
        // ASSERT is used for script and group because the lines after it go through the pointer; a
        // missing key only adds a failure, so one run reports them together.
        ASSERT_NE(script, nullptr) << g.script;
        Levels* group = script->getLevels(g.group);
        ASSERT_NE(group, nullptr) << g.group;
        for (const std::string& key : g.keys)
            EXPECT_NE(group->getStrValue(key), "") << g.group << "." << key;
    }
    // Templates travel in record text, where an empty value does not read back.
    for (const char* name : {"cdataStructure", "dataStructure"}) {
        // Goes through the entries the pack really holds, so a template key added later is checked
        // without being listed above.
        for (const auto& [groupName, group] : config_.getAutoSpript(name)->groups()) {
            ASSERT_NE(group->entries(), nullptr) << groupName;
            for (const auto& entry : *group->entries())
                EXPECT_NE(group->getStrValue(entry.first), "") << groupName << "." << entry.first;
        }
    }
    // The loop above has shown that the entries present are not empty, so an empty answer here
    // means that this template has no such key.
    EXPECT_EQ(
        config_.getAutoSpript("dataStructure")->getLevels("oneRoomType")->getStrValue("MchState"),
        "");

    LevelManage* update = config_.getHttpUpAutoSpript("config");
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(update->getObfuscate());
    for (const char* key : {"RoomMax", "GiveCard", "JiFen"})
        EXPECT_NE(update->getLevels("config")->getStrValue(key), "") << key;
    // One group for each mode from "config2" to "config4"; RoomMax must equal the number in the
    // group's name, so "config3" has to say 3.
    for (int mode = 2; mode <= 4; ++mode) {
        Levels* g = update->getLevels("config" + std::to_string(mode));
        ASSERT_NE(g, nullptr) << mode;
        for (const char* key : {"Round1", "Round2", "Round3", "NeedCard1", "NeedCard2", "NeedCard3",
                                "oneCard2Gold", "RoomMax"})
            EXPECT_GT(g->getIntValue(key), 0) << mode << "." << key;
        EXPECT_EQ(g->getIntValue("RoomMax"), mode);
    }
    // Bounds the card values of "Card1" to "Card3": suits from 1 to 4 and points from 2 to 14.
    for (int card = 1; card <= 3; ++card) {
        Levels* g = update->getLevels("Card" + std::to_string(card));
        ASSERT_NE(g, nullptr) << card;
        EXPECT_GE(g->getIntValue("HorseSuit"), 1);
        EXPECT_LE(g->getIntValue("HorseSuit"), 4);
        EXPECT_GE(g->getIntValue("HorsePoint"), 2);
        EXPECT_LE(g->getIntValue("HorsePoint"), 14);
        EXPECT_NE(g->getStrValue("path"), "");
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_NE(update->getLevels("Zuan")->getStrValue("zuan" + std::to_string(i)), "");
    for (const char* key : {"ms0", "ms1", "ms2"})
        EXPECT_GT(update->getLevels("Ping")->getIntValue(key), 0) << key;
    EXPECT_NE(update->getLevels("payUrl")->getStrValue("wxUrl"), "");
    EXPECT_NE(update->getLevels("urlConfig")->getStrValue("shareUrl"), "");

    LevelManage server;
    ASSERT_TRUE(server.loadScript2("Server.ini", false));
    // The version is stored in two files, and a pack in which only one of them was raised fails
    // here.
    EXPECT_EQ(server.getLevels("Ver")->getStrValue("Ver"),
              config_.getAutoSpript("Config")->getLevels("Config")->getStrValue("Ver"));
    EXPECT_EQ(server.getLevels("androidNew")->getStrValue("android"), "0");
    EXPECT_EQ(server.getLevels("android")->getStrValue("Url1"), "");
    EXPECT_EQ(server.getLevels("Logging")->getStrValue("Ipv4"), "127.0.0.1");
    EXPECT_GT(server.getLevels("Logging")->getIntValue("port"), 0);
    EXPECT_NE(server.getLevels("Updatetime")->getStrValue("time"), "");
    EXPECT_NE(server.getLevels("Notice")->getStrValue("text"), "");
}

// One bad block makes the whole launch load fail. The good list runs first, so the refusals that
// follow also show that the tables it loaded are dropped.
TEST_F(DBConfigTest, LaunchLoadRefusals) {
    std::string res = useOwnResources();
    putScript(res + "Script/Message.txt", "[Text_China]\nNO_1=one;\n[end]\n");
    putScript(res + "Script/Config.txt", "[Config]\nVer=2;\n[end]\n");
    struct Case {
        const char* what;
        std::string list;
        bool loads;
    };
    // Each list starts with a good Message block, so a refusal comes from the Config block behind
    // it and not from missing texts.
    const std::string message = "[Message]\nfileName=Script/Message.txt;\nSD=false;\n[end]\n";
    const Case cases[] = {
        {"a good list", message + "[Config]\nfileName=Script/Config.txt;\nSD=false;\n[end]\n",
         true},
        {"a block without SD", message + "[Config]\nfileName=Script/Config.txt;\n[end]\n", false},
        {"a block with an empty fileName", message + "[Config]\nfileName=;\nSD=false;\n[end]\n",
         false},
        {"a listed file that is missing",
         message + "[Config]\nfileName=Script/Nope.txt;\nSD=false;\n[end]\n", false},
        {"a listed file looked up in the writable folder",
         message + "[Config]\nfileName=Script/Config.txt;\nSD=true;\n[end]\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putScript(res + "List.txt", c.list);
        EXPECT_EQ(config_.LoadAutoSpript("List.txt"), c.loads);
        // After a refusal even the text of the good block, listed first, is gone; no half-loaded
        // table stays behind.
        EXPECT_EQ(config_.getText2("NO_1", "Text_China"), c.loads ? "one" : "");
    }
    EXPECT_FALSE(config_.LoadAutoSpript("Missing.txt"));
    EXPECT_EQ(config_.getAutoSpript("Message"), nullptr);
    // These refusals are reported by the result alone, unlike a list without Message, which also
    // shows a box.
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

// Here failure does not mean empty tables: the listed Config script is loaded and stays readable,
// while the result is false and one message box is shown.
TEST_F(DBConfigTest, AListWithoutMessageLoadsTheRestAndFails) {
    std::string res = useOwnResources();
    putScript(res + "Script/Config.txt", "[Config]\nVer=2;\n[end]\n");
    putScript(res + "List.txt", "[Config]\nfileName=Script/Config.txt;\nSD=false;\n[end]\n");
    EXPECT_FALSE(config_.LoadAutoSpript("List.txt"));
    ASSERT_NE(config_.getAutoSpript("Config"), nullptr);
    EXPECT_TRUE(config_.getAutoSpript("Config")->getObfuscate()); // no "On": obfuscated
    EXPECT_EQ(config_.getAutoSpript("Config")->getLevels("Config")->getStrValue("Ver"), "2");
    // The last file name is that of the listed script, not of the list.
    EXPECT_EQ(config_.getLastFileName(), "Script/Config.txt");
    auto boxes = hostkit::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("LINE = ", 0), 0u);
    EXPECT_NE(boxes[0].text.find(": FILE = "), std::string::npos);
    EXPECT_EQ(boxes[0].title, "");
}

// Text lookups must follow the table that is loaded now. The failed reload empties the launch
// table, so the text that was found a moment ago reads as empty.
TEST_F(DBConfigTest, AFailedReloadDropsTheOldTextTable) {
    useSamplePack();
    ASSERT_TRUE(config_.LoadAutoSpript("Script/DBConfigAuto.txt"));
    ASSERT_NE(config_.getText2("NO_1", "Text_China"), "");
    EXPECT_FALSE(config_.LoadAutoSpript("Script/Missing.txt"));
    EXPECT_EQ(config_.getText2("NO_1", "Text_China"), ""); // never the freed table
    EXPECT_EQ(config_.getAutoSpript("Config"), nullptr);
}

TEST_F(DBConfigTest, LoginLoadPrefersTheWritableCopies) {
    std::string res = useOwnResources();
    // The shipped pair: a list whose entry "config" names Http.txt, which holds ms0=1.
    putScript(res + "Up.txt", "[config]\nfileName=Http.txt;\n[end]\n");
    putScript(res + "Http.txt", "[Ping]\nms0=1;\n[end]\n");
    ASSERT_TRUE(config_.LoadHttpUpAutoSpript("Up.txt"));
    LevelManage* first = config_.getHttpUpAutoSpript("config");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLevels("Ping")->getIntValue("ms0"), 1);

    // A downloaded list and script in the writable folder win; the next login load replaces the
    // scripts of the first.
    putScript(folder_.file("Up.txt"),
              "[config]\nfileName=Http2.txt;\n[end]\n[other]\nfileName=Http.txt;\n[end]\n");
    // Http2.txt exists only in the writable folder, so reading 2 proves that both the list and the
    // script came from there.
    putScript(folder_.file("Http2.txt"), "[Ping]\nms0=2;\n[end]\n");
    ASSERT_TRUE(config_.LoadHttpUpAutoSpript("Up.txt"));
    EXPECT_EQ(config_.getHttpUpAutoSpript("config")->getLevels("Ping")->getIntValue("ms0"), 2);
    // The downloaded list also names Http.txt, which lies only among the resources: the folder is
    // chosen for each file, and a downloaded list may name a shipped script.
    EXPECT_EQ(config_.getHttpUpAutoSpript("other")->getLevels("Ping")->getIntValue("ms0"), 1);

    // The launch load leaves the update table alone, and the other way round.
    useSamplePack();
    ASSERT_TRUE(config_.LoadAutoSpript("Script/DBConfigAuto.txt"));
    EXPECT_NE(config_.getHttpUpAutoSpript("config"), nullptr);
    config_.HttpUpAutoClear();
    // HttpUpAutoClear empties the update table alone; the launch table is still there in the next
    // check.
    EXPECT_EQ(config_.getHttpUpAutoSpript("config"), nullptr);
    EXPECT_NE(config_.getAutoSpript("Config"), nullptr);
}

// A download that broke after its first block (a key line after "[end]") must not block the
// login: the shipped copy is read in full, for the list and for a script it names.
TEST_F(DBConfigTest, LoginLoadFallsBackToTheShippedCopyOfADamagedDownload) {
    std::string res = useOwnResources();
    putScript(res + "Up.txt",
              "[config]\nfileName=Http.txt;\n[end]\n[other]\nfileName=Http.txt;\n[end]\n");
    // The second block lets a test tell a complete read from one that stopped after the first.
    putScript(res + "Http.txt", "[Ping]\nms0=1;\n[end]\n[Zuan]\nzuan1=5;\n[end]\n");
    const std::string broken = "broken=1;\n";

    // The list: its damaged copy names a script that is not there.
    putScript(folder_.file("Up.txt"), "[config]\nfileName=Nope.txt;\n[end]\n" + broken);
    // Had the damaged list been used, Nope.txt would have made the load fail. "other" stands only
    // in the shipped list, so finding it shows which list was read.
    ASSERT_TRUE(config_.LoadHttpUpAutoSpript("Up.txt"));
    ASSERT_NE(config_.getHttpUpAutoSpript("other"), nullptr);
    EXPECT_EQ(config_.getHttpUpAutoSpript("config")->getLevels("Ping")->getIntValue("ms0"), 1);

    // A listed script, with the good list downloaded beside it.
    fs::remove(folder_.file("Up.txt"));
    putScript(folder_.file("Http.txt"), "[Ping]\nms0=2;\n[end]\n" + broken);
    ASSERT_TRUE(config_.LoadHttpUpAutoSpript("Up.txt"));
    LevelManage* script = config_.getHttpUpAutoSpript("config");
    ASSERT_NE(script, nullptr);
    // 1 and not 2: the block read before the damage is thrown away too, so values of the two
    // copies do not mix. zuan1 comes from the shipped file's second block.
    EXPECT_EQ(script->getLevels("Ping")->getIntValue("ms0"), 1);
    EXPECT_EQ(script->getLevels("Zuan")->getIntValue("zuan1"), 5);
    EXPECT_EQ(script->getLevels("Ping")->getStrValue("broken"), "");

    // Both copies damaged: the load fails.
    putScript(res + "Http.txt", "[Ping]\nms0=1;\n[end]\n" + broken);
    // The shipped script is now damaged as well, so there is nothing left to fall back to, and the
    // scripts of the previous load are gone too.
    EXPECT_FALSE(config_.LoadHttpUpAutoSpript("Up.txt"));
    EXPECT_EQ(config_.getHttpUpAutoSpript("config"), nullptr);
}

TEST_F(DBConfigTest, LoginLoadRefusesListedNamesOutsideTheFolders) {
    std::string res = useOwnResources();
    // A good file lies in the writable folder, just above the resource folder. "../Http.txt" and
    // the full path would really lead to it, so they must be refused for their form and not
    // because the file is missing.
    putScript(folder_.file("Http.txt"), "[Ping]\nms0=1;\n[end]\n");
    for (const std::string& name :
         {std::string("../Http.txt"), std::string("Script/../../Http.txt"),
          folder_.file("Http.txt"), std::string("Ht\ttp.txt")}) {
        SCOPED_TRACE(name);
        putScript(res + "Up.txt", "[config]\nfileName=" + name + ";\n[end]\n");
        EXPECT_FALSE(config_.LoadHttpUpAutoSpript("Up.txt"));
        // The refused script must not be reachable under its list name either.
        EXPECT_EQ(config_.getHttpUpAutoSpript("config"), nullptr);
    }
    // An empty file name fails here as it does in the launch load, and so does a list that is in
    // neither folder.
    putScript(res + "Up.txt", "[config]\nfileName=;\n[end]\n");
    EXPECT_FALSE(config_.LoadHttpUpAutoSpript("Up.txt"));
    EXPECT_FALSE(config_.LoadHttpUpAutoSpript("Nope.txt"));
    // Looking up a null name gives null in both tables.
    EXPECT_EQ(config_.setHttpUpAutoSpript(nullptr), nullptr);
    EXPECT_EQ(config_.setAutoSpript(nullptr), nullptr);
}

TEST_F(DBConfigTest, KeepsTheDialogRootAndTheKeepAliveFlag) {
    // A new DBConfig has no dialog root, and its keep-alive flag is off until it is set.
    EXPECT_EQ(config_.getDialogRoot(), nullptr);
    EXPECT_FALSE(config_.getKeepAliveStop());
    config_.setKeepAliveStop(true);
    EXPECT_TRUE(config_.getKeepAliveStop());
    useSamplePack();
    ASSERT_TRUE(config_.LoadAutoSpript("Script/DBConfigAuto.txt"));
    // The forms that take a number give an empty text even with the text table loaded; the texts
    // are found by keys such as "NO_3".
    EXPECT_EQ(config_.getText(3, "Text_China"), "");
    EXPECT_EQ(config_.getText2(3, "Text_China"), "");
    config_.clear(); // leaves the tables as they are
    EXPECT_NE(config_.getAutoSpript("Config"), nullptr);
}

} // namespace
