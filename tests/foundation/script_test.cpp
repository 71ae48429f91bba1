/*
 * Tests the script form of a LevelManage: a scrambled text with one block per group, key=value;
 * lines inside and a closing [OVER]. The parser is driven through analysis with texts given in the
 * clear and scrambled on the way in; writer and parser are then joined through files in a test
 * folder. Further tests cover what a failed write leaves on disk, which names files may have, and
 * the line reader. Parser errors are checked through the recorded message boxes and log, which
 * outlive a test and are emptied before each ScriptTest.
 */
#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTFormat.h"
#include "Basic/ScriptErrors.h"
#include "Basic/XMemFile.h"
#include "Basic/tool.h"
#include "ScriptFixture.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pairs = std::map<std::string, std::string>;
using Groups = std::map<std::string, Pairs>;

using fixture::scrambled;

// analysis takes scrambled bytes, so a readable text has to pass through here first. The size is
// handed along because scrambled bytes may contain zeros.
hostkit::Data fileOf(const std::string& clear) {
    const std::string s = scrambled(clear);
    return hostkit::Data(s.data(), s.size());
}

Groups contentOf(const LevelManage& m) {
    Groups c;
    for (const auto& g : m.groups()) {
        // Taking the reference first creates the group even when it has no map, so an empty block
        // shows up as {} rather than being absent.
        Pairs& p = c[g.first];
        if (g.second->entries() != nullptr) {
            for (const auto& e : *g.second->entries()) {
                p[e.first] = e.second.read();
            }
        }
    }
    return c;
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostkit::clearLog();
        hostkit::clearMessageBoxes();
    }
};

TEST_F(ScriptTest, ParserTable) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        Groups groups;
        std::string error; // the message box text, "" for none
    };
    const Case cases[] = {
        {"blanks", "[a]\r\nk = 1;\r\n[end]\r\n[OVER]", true, {{"a", {{"k", "1"}}}}, ""},
        {"second =", "[a]\r\nk=a=b;\r\n[end]\r\n[OVER]", true, {{"a", {{"k", "a"}}}}, ""},
        {"inner ;", "[a]\r\nk=a;b;\r\n[end]\r\n[OVER]", true, {{"a", {{"k", "ab"}}}}, ""},
        {"key blanks", "[a]\r\nmy key=v;\r\n[end]\r\n[OVER]", true, {{"a", {{"mykey", "v"}}}}, ""},
        {"value blanks kept",
         "[a]\r\nk=  x y ;\r\n[end]\r\n[OVER]",
         true,
         {{"a", {{"k", "x y "}}}},
         ""},
        {"comments and after OVER",
         "// c\r\n;c\r\n[a]\r\n//k=1;\r\nk=2;\r\n[end]\r\n[OVER]\r\n[b]\r\nx",
         true,
         {{"a", {{"k", "2"}}}},
         ""},
        {"blank OVER opens a block",
         "[a]\r\n[end]\r\n [OVER]\r\nk=1;",
         true,
         {{"a", {}}, {"OVER", {{"k", "1"}}}},
         ""},
        {"two blocks without end",
         "[a]\r\n[b]\r\nk=1;\r\n[end]\r\n[OVER]",
         true,
         {{"a", {}}, {"b", {{"k", "1"}}}},
         ""},
        {"no OVER, last end without line end",
         "[a]\r\nk=1;\r\n[end]",
         true,
         {{"a", {{"k", "1"}}}},
         ""},
        {"one empty line stores the empty key",
         "[a]\r\n\r\n[end]\r\n[OVER]",
         true,
         {{"a", {{"", ""}}}},
         ""},
        {"LF only is one line", "[a]\nk=1;\n[end]\n[OVER]\n", true, {{"a", {}}}, ""},
        {"no = at all",
         "[a]\r\nkey only;\r\n[end]\r\n[OVER]",
         true,
         {{"a", {{"keyonly;", ""}}}},
         ""},
        {"E1", "[end]\r\n[OVER]", false, {}, NKTFormat(scripterror::kE1, 1)},
        {"E2 second empty line",
         "[a]\r\n\r\n\r\n[end]\r\n[OVER]",
         false,
         {{"a", {{"", ""}}}},
         NKTFormat(scripterror::kE2, 3, "")},
        {"E2 repeated key",
         "[a]\r\nk=1;\r\nk=2;\r\n[OVER]",
         false,
         {{"a", {{"k", "1"}}}},
         NKTFormat(scripterror::kE2, 3, "k")},
        {"E3 stores first",
         "[a]\r\n[end]\r\nk=1;\r\n[OVER]",
         false,
         {{"a", {{"k", "1"}}}},
         NKTFormat(scripterror::kE3, 3)},
        {"E3 trailing CR LF",
         "[a]\r\nk=1;\r\n[end]\r\n",
         false,
         {{"a", {{"k", "1"}, {"", ""}}}},
         NKTFormat(scripterror::kE3, 4)},
        {"E4", "k=1;\r\n[OVER]", false, {}, NKTFormat(scripterror::kE4, 1, "")},
        {"E5",
         "[a]\r\n[end]\r\n[a]\r\n[end]\r\n[OVER]",
         false,
         {{"a", {}}},
         NKTFormat(scripterror::kE5, 3, "a")},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so the boxes of the previous case have to go here.
        hostkit::clearMessageBoxes();
        LevelManage m;
        EXPECT_EQ(c.ok, m.analysis(fileOf(c.text))) << c.name;
        // Compared for refused texts as well: what was stored before the error stays, and in the
        // E3 cases even the offending line is stored before the complaint.
        EXPECT_EQ(c.groups, contentOf(m)) << c.name;
        const auto boxes = hostkit::messageBoxes();
        if (c.error.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(1u, boxes.size()) << c.name;
            EXPECT_EQ(c.error, boxes[0].text) << c.name;
            EXPECT_EQ("", boxes[0].title) << c.name;
        }
    }
    LevelManage m;
    EXPECT_FALSE(m.analysis(hostkit::Data()));
}

TEST_F(ScriptTest, ErrorsAreLoggedWithTheirText) {
    LevelManage m;
    ASSERT_FALSE(m.analysis(fileOf("[a]\r\n[end]\r\n[end]")));
    // The table formats its expected texts from the scripterror constants and would follow a
    // change in them; this literal does not.
    EXPECT_EQ(
        " script Line:3 not find begin text , you it directly [end] ,it's error, please check",
        hostkit::messageBoxes().at(0).text);
    const auto lines = hostkit::logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("error =  script Line:3 not find begin text , you it directly [end] ,it's error, "
              "please check\r\nLine =  ",
              lines.back());
}

TEST_F(ScriptTest, ObfuscatedManagersParseIntoObfuscatedRecords) {
    LevelManage m;
    m.setObfuscate(true);
    ASSERT_TRUE(m.analysis(fileOf("[a]\r\nk=secret;\r\n[end]\r\n[OVER]")));
    const Levels* a = m.getLevels("a");
    ASSERT_NE(nullptr, a);
    // The entry itself is asked, because finds gives the clear text in either mode.
    EXPECT_TRUE(a->entries()->at("k").obfuscated());
    EXPECT_EQ("secret", a->finds("k"));
}

TEST_F(ScriptTest, WriterTextAndFile) {
    hktest::TestFolder folder;
    LevelManage m;
    Levels a;
    a.insert("k", "1");
    m.insertCopy("a", &a);
    EXPECT_EQ("[a]\r\nk=1;\r\n[end]\r\n[OVER]", m.scriptText());

    ASSERT_TRUE(m.SaveToFile("plain.txt", false));
    EXPECT_EQ("[a]\r\nk=1;\r\n[end]\r\n[OVER]", folder.read("plain.txt"));
    ASSERT_TRUE(m.SaveToFile("hidden.txt", true));
    EXPECT_EQ(scrambled("[a]\r\nk=1;\r\n[end]\r\n[OVER]"), folder.read("hidden.txt"));

    LevelManage back;
    std::string name = "hidden.txt";
    ASSERT_TRUE(back.loadScript(name, true));
    EXPECT_EQ(folder.file("hidden.txt"), name); // the path is handed back
    EXPECT_EQ(contentOf(m), contentOf(back));

    LevelManage none;
    EXPECT_FALSE(none.loadScript2("missing.txt", true));
    folder.write("empty.txt", "");
    EXPECT_FALSE(none.loadScript2("empty.txt", true));
    EXPECT_FALSE(none.loadScript2("missing.txt", false));

    LevelManage nothing;
    EXPECT_EQ("[OVER]", nothing.scriptText());
    nothing.insertCopy("e", &a);
    // An emptied group is still written, as its name and an [end] line.
    nothing.getLevels("e")->clear();
    EXPECT_EQ("[e]\r\n[end]\r\n[OVER]", nothing.scriptText());
}

TEST_F(ScriptTest, RandomManagersRoundTripThroughFiles) {
    hktest::TestFolder folder;
    std::mt19937 gen(7);
    // Keys without blanks, values without "=", ";", "[", "]" or line ends; empty values allowed.
    static const char keyChars[] = "abcXYZ019_-.:#!,";
    static const char valueChars[] = "abcXYZ019_-.:#!, \t\xE4\xB8\x80";
    auto pick = [&](const char* set, size_t n, size_t minSize) {
        std::string s;
        // From minSize to minSize + 7 bytes. The callers pass sizeof - 1 as n, which keeps the
        // literal's closing NUL out of the draw.
        const size_t size = minSize + gen() % 8;
        for (size_t i = 0; i < size; ++i) {
            s += set[gen() % n];
        }
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        LevelManage m;
        m.setObfuscate(round % 2 == 1);
        for (int g = 0, groups = 1 + static_cast<int>(gen() % 4); g < groups; ++g) {
            auto* r = new Levels;
            for (int p = 0, pairs = static_cast<int>(gen() % 5); p < pairs; ++p) {
                std::string value = pick(valueChars, sizeof valueChars - 1, 0);
                // One replaced byte is enough, since blanks behind the v are no longer leading.
                if (!value.empty() && value[0] == ' ') {
                    value[0] = 'v'; // leading blanks of a value are not kept
                }
                r->insert(pick(keyChars, sizeof keyChars - 1, 1), value);
            }
            std::string name = pick(keyChars, sizeof keyChars - 1, 1);
            // insert is tried last, so whenever this branch is entered the manager has not taken
            // the record and it must be freed here.
            if (name == "end" || name.compare(0, 2, "//") == 0 || name[0] == ';' ||
                m.insert(name, r) == 0) {
                delete r;
            }
        }
        ASSERT_TRUE(m.SaveToFile("round.db", round % 3 != 0));
        hostkit::Data bytes = hostkit::Files::get().readAll(folder.file("round.db"));
        // Every third file is written in the clear, but analysis takes scrambled bytes, so its
        // text is scrambled on the way.
        if (round % 3 == 0) {
            const std::string s(reinterpret_cast<const char*>(bytes.bytes()), bytes.size());
            bytes = fileOf(s);
        }
        LevelManage back;
        ASSERT_TRUE(back.analysis(bytes)) << m.scriptText();
        EXPECT_EQ(contentOf(m), contentOf(back)) << m.scriptText();
    }
}

TEST_F(ScriptTest, AFailedWriteLeavesTheOldFile) {
    hktest::TestFolder folder;
    LevelManage m;
    Levels a;
    a.insert("k", "old");
    m.insertCopy("a", &a);
    ASSERT_TRUE(m.SaveToFile("index.db", true));
    const std::string before = folder.read("index.db");

    m.getLevels("a")->changeStrValue("k", "a much longer new value that will not fit");
    // The new text is longer and breaks off after 10 bytes; if the file were written in place, it
    // would now hold a piece of the new text instead of the old content.
    hostkit::Files::get().failNextWriteAfter(10);
    EXPECT_FALSE(m.SaveToFile("index.db", true));
    EXPECT_EQ(before, folder.read("index.db"));
    EXPECT_TRUE(m.SaveToFile("index.db", true)); // the failure was for one write only

    auto* data = new unsigned char[4]{1, 2, 3, 4};
    // saveToFlie takes the array over, also when the write fails or the length is refused, so the
    // test frees none of them.
    ASSERT_TRUE(tool::saveToFlie("blob.bin", data, 4));
    hostkit::Files::get().failNextWriteAfter(2);
    EXPECT_FALSE(tool::saveToFlie("blob.bin", new unsigned char[4]{5, 6, 7, 8}, 4));
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), folder.read("blob.bin"));
    EXPECT_FALSE(tool::saveToFlie("blob.bin", new unsigned char[4], -1));
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), folder.read("blob.bin"));

    hostkit::Data loaded;
    EXPECT_TRUE(tool::LoadToFlie("blob.bin", loaded, true));
    EXPECT_EQ(4u, loaded.size());
    EXPECT_FALSE(tool::LoadToFlie("nothing.bin", loaded, true));
    EXPECT_FALSE(tool::LoadToFlie("nothing.bin", loaded, false));
}

TEST_F(ScriptTest, UnsafeNamesAreRefused) {
    hktest::TestFolder folder;
    LevelManage m;
    m.insert("a", new Levels);
    // Besides paths out of the folder, any separator, a colon, control characters and two dots in
    // a row are refused, the last even inside a name as in x..db. Both writers must refuse on
    // their own and not rely on the caller having asked isSafeFileName.
    for (const char* name :
         {"", ".", "/tmp/x.db", "../x.db", "a/../../x.db", "sub/x.db", "a\\b.db", "x..db", "C:x.db",
          "bad\nname", "bad\rname", "tab\tname", "del\x7fname"}) {
        EXPECT_FALSE(tool::isSafeFileName(name)) << name;
        EXPECT_FALSE(m.SaveToFile(name, true)) << name;
        EXPECT_FALSE(tool::saveToFlie(name, new unsigned char[1]{0}, 1)) << name;
    }
    for (const char* name : {"u1.2-123456#1.db", "u1.GameIndexData.db", "Server.ini",
                             "Information.txt", "\xE4\xB8\x80.db", ".hidden"}) {
        EXPECT_TRUE(tool::isSafeFileName(name)) << name;
        EXPECT_TRUE(m.SaveToFile(name, true)) << name;
    }
}

TEST(Tool, RelativePathsStayBelowTheirFolder) {
    // Names below a folder may name subfolders, but every part must be a plain name.
    for (const char* name : {"Script/Config.txt", "a/b/c.db", "x.db", "res/\xE4\xB8\x80.png"})
        EXPECT_TRUE(tool::isSafeRelativePath(name)) << name;
    // An empty part is refused too, as in a//b and a/, and a colon is refused in a later part just
    // as in the first.
    for (const char* name : {"", "/etc/x", "../x", "a/../../x", "a/..", "a//b", "a/", "a\\b", "C:x",
                             "a/C:x", "a/b\nc", "tab\tname", "x..y/z"})
        EXPECT_FALSE(tool::isSafeRelativePath(name)) << name;
}

TEST(LineReader, LinesAndBounds) {
    struct Case {
        std::string data;
        bool keep;
        std::vector<std::string> lines;
    };
    // With keep set, the line break stays in front of the line that follows it. A text ending in
    // CR LF gives one more, empty line, a lone LF is dropped without ending the line, and a NUL
    // ends the reading for good, so "cd" and "x" do not appear. Two CRs give two lines, as many as
    // a single CR LF.
    const Case cases[] = {
        {"a\r\nb\r\nc", false, {"a", "b", "c"}},
        {"a\r\nb\r\nc", true, {"a", "\r\nb", "\r\nc"}},
        {"a\r\n\r\nb", false, {"a", "", "b"}},
        {"a\r\n", false, {"a", ""}},
        {"a\nb\n", false, {"ab"}},
        {"", false, {""}},
        {std::string("ab\0cd\r\nx", 8), false, {"ab"}},
        {"\r\r", false, {"", ""}},
    };
    for (const Case& c : cases) {
        // Exactly the bytes, no NUL after them: ASan catches a read past the end.
        std::unique_ptr<unsigned char[]> data(new unsigned char[c.data.size() + 1]);
        std::copy(c.data.begin(), c.data.end(), data.get());
        XMemFile reader;
        ASSERT_TRUE(reader.OpenMemFile(data.get(), static_cast<unsigned>(c.data.size()), false));
        std::vector<std::string> got;
        unsigned char* line = nullptr;
        while (reader.MemReadString(&line, c.keep)) {
            // Building the string relies on the NUL that closes each line handed out; the data
            // itself has none there.
            got.emplace_back(reinterpret_cast<const char*>(line));
            // Stops the loop if the reader keeps answering true without moving on.
            ASSERT_LT(got.size(), 100u);
        }
        EXPECT_EQ(c.lines, got) << c.data;
    }
    XMemFile reader;
    EXPECT_FALSE(reader.OpenMemFile(nullptr, 3, false));
    unsigned char* line = nullptr;
    // After a refused open there is nothing to read from.
    EXPECT_FALSE(reader.MemReadString(&line, false));

    std::string text = scrambled("x\r\ny");
    XMemFile unscrambling;
    ASSERT_TRUE(unscrambling.OpenMemFile(reinterpret_cast<unsigned char*>(&text[0]),
                                         static_cast<unsigned>(text.size()), true));
    ASSERT_TRUE(unscrambling.MemReadString(&line, false));
    EXPECT_STREQ("x", reinterpret_cast<const char*>(line));
    XMemFile other;
    // The first two numbers must match the pair used for scrambling below; the third has no
    // counterpart there.
    other.SetNewKey(1, 2, 3);
    std::string plain = "x\r\ny";
    tool::EncryptData pair{1, 2};
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&plain[0]), 4, &pair);
    ASSERT_TRUE(other.OpenMemFile(reinterpret_cast<unsigned char*>(&plain[0]), 4, true));
    ASSERT_TRUE(other.MemReadString(&line, false));
    EXPECT_STREQ("x", reinterpret_cast<const char*>(line));
}

} // namespace
