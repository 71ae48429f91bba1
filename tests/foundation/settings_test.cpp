/*
 * Drives the key-value store through the one object that `Settings::get()` returns, so state would
 * carry from test to test if each did not make its own folder before touching the store. Setters
 * change memory only, `flush` writes the file in the folder, and `reload` reads that file back and
 * stands in for a restart of the program.
 */
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hostkit::Settings;

TEST(Settings, AbsentKeysReadTheirDefaults) {
    hktest::TestFolder folder;
    Settings& s = Settings::get();
    EXPECT_FALSE(s.getBool("_IS_EXISTED"));
    EXPECT_TRUE(s.getBool("_IS_EXISTED", true));
    EXPECT_EQ(s.getInt("BeginRecordNum"), 0);
    EXPECT_EQ(s.getInt("BeginRecordNum", -7), -7);
    EXPECT_EQ(s.getString("account"), "");
    EXPECT_EQ(s.getString("account", "guest"), "guest");

    // A key of another kind reads as absent.
    s.setInt("n", 5);
    s.setString("t", "true");
    EXPECT_FALSE(s.getBool("n"));
    EXPECT_EQ(s.getInt("t", 3), 3);
    EXPECT_EQ(s.getString("n", "d"), "d");
}

TEST(Settings, FlushedValuesSurviveARelaunchAndUnflushedOnesDoNot) {
    hktest::TestFolder folder;
    Settings& s = Settings::get();
    // Collects what could break a file of space-separated lines with percent escapes: spaces, text
    // that already looks like an escape, line ends, a tab and non-ASCII bytes.
    const std::string tricky = "a b%20=c\r\n\t\xe4\xb8\xad end";
    s.setBool("_SOUND_VOL", true);
    s.setBool("_SHAKE_", false);
    s.setInt("max", 2147483647);
    s.setInt("min", -2147483647 - 1);
    s.setString("account", tricky);
    s.setString("empty", "");
    s.setString("key with spaces%", "v");
    EXPECT_EQ(s.flushCount(), 0);
    s.flush();
    EXPECT_EQ(s.flushCount(), 1);
    s.setBool("CloseSocket", true); // set after the flush: lost by the relaunch

    s.reload();
    EXPECT_TRUE(s.getBool("_SOUND_VOL"));
    // The default is the opposite of the stored value, so a lost key would read true and fail. The
    // "d" for `empty` below works the same way.
    EXPECT_FALSE(s.getBool("_SHAKE_", true));
    EXPECT_EQ(s.getInt("max"), 2147483647);
    EXPECT_EQ(s.getInt("min"), -2147483647 - 1);
    EXPECT_EQ(s.getString("account"), tricky);
    EXPECT_EQ(s.getString("empty", "d"), "");
    EXPECT_EQ(s.getString("key with spaces%"), "v");
    EXPECT_FALSE(s.getBool("CloseSocket"));
    EXPECT_TRUE(folder.has(Settings::kFileName));
}

TEST(Settings, AFreshFolderStartsEmpty) {
    {
        hktest::TestFolder first;
        Settings::get().setBool("_IS_EXISTED", true);
        Settings::get().flush();
    }
    hktest::TestFolder second;
    EXPECT_FALSE(Settings::get().getBool("_IS_EXISTED"));
    // The first folder saw one flush, so zero means the count starts over along with the values.
    EXPECT_EQ(Settings::get().flushCount(), 0);
}

TEST(Settings, DamagedFilesLoadWhatIsReadable) {
    hktest::TestFolder folder;
    Settings& s = Settings::get();
    struct Case {
        const char* what;
        std::string file;
        bool keepsGood;
    };
    const Case cases[] = {
        {"bad lines among good ones",
         "hostkit-settings 1\nb good 1\nx what ever\ni num notanumber\ns bad%zz v\nb\n\ns k%20 "
         "v%2\ni big 99999999999\n",
         true},
        {"no header", "b good 1\n", false},
        {"binary junk", std::string("\0\xff\x01garbage", 11), false},
        {"empty file", "", false},
    };
    // The case with a good line runs first: if `reload` merged into memory instead of replacing
    // it, `good` would stay true in the later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(Settings::kFileName, c.file);
        s.reload();
        EXPECT_EQ(s.getBool("good"), c.keepsGood);
        EXPECT_EQ(s.getInt("num", -1), -1);
        // 99999999999 is above 2147483647, and such a line is dropped, not clamped.
        EXPECT_EQ(s.getInt("big", -1), -1);
        EXPECT_EQ(s.getString("k ", "absent"), "absent");
    }
}

TEST(Settings, AFailedFlushKeepsTheStoredValues) {
    hktest::TestFolder folder;
    Settings& s = Settings::get();
    s.setString("account", "first");
    s.flush();
    s.setString("account", "second");
    hostkit::Files::get().failNextWriteAfter(8);
    s.flush();
    EXPECT_EQ(s.getString("account"), "second"); // memory keeps the newer value
    s.reload();
    EXPECT_EQ(s.getString("account"), "first");
}

} // namespace
