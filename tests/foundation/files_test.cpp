/*
 * Checks the shared Files object against a throwaway folder: finding names along search paths, the
 * writable folder, whole-file reads, removal, and writes that replace a file or fail on purpose.
 * Files::get() is one object for the whole process, so the fixture saves the search paths and
 * resource root before a test and puts them back afterwards. Creating a TestFolder makes it the
 * writable folder, which is why relative writes land in it. The last test checks TestFolder
 * itself.
 */
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostkit::Files;

// Keeps the process-wide search setup as it was before each test.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = Files::get().searchPaths();
        savedRoot_ = Files::get().resourceRoot();
    }
    void TearDown() override {
        Files::get().setSearchPaths(savedPaths_);
        Files::get().setResourceRoot(savedRoot_);
    }
    // Takes a path relative to the test folder. Parent folders are created first, so nested names
    // such as b/Script/only-b.txt can be written.
    void makeFile(const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(folder_.file(rel)).parent_path());
        folder_.write(rel, bytes);
    }
    // Looks only at the top level and returns names in no fixed order, so comparing the whole list
    // works only when one entry is expected; otherwise compare the size.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_.path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    hktest::TestFolder folder_;
    std::vector<std::string> savedPaths_;
    std::string savedRoot_;
};

TEST_F(FilesTest, LooksNamesUpAlongTheSearchPathsInOrder) {
    makeFile("a/both.txt", "from a");
    makeFile("b/both.txt", "from b");
    makeFile("b/Script/only-b.txt", "b only");
    makeFile("root.txt", "root");
    Files& files = Files::get();
    files.setResourceRoot(folder_.path());
    // The relative entry "a" is taken under the resource root, so "both.txt" is tried as
    // a/both.txt, then b/both.txt, then directly in the root.
    files.setSearchPaths({"a"});
    files.addSearchPath(folder_.file("b")); // absolute entries are used as they are
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{"a", folder_.file("b")}));

    EXPECT_EQ(files.fullPath("both.txt"), folder_.file("a/both.txt"));
    EXPECT_EQ(files.fullPath("Script/only-b.txt"), folder_.file("b/Script/only-b.txt"));
    EXPECT_EQ(files.fullPath("root.txt"), folder_.file("root.txt")); // the root comes last
    EXPECT_EQ(files.fullPath("missing.txt"), "");
    EXPECT_EQ(files.fullPath(""), "");
    EXPECT_EQ(files.fullPath("a"), ""); // folders are not files
    EXPECT_EQ(files.fullPath(folder_.file("b/both.txt")), folder_.file("b/both.txt"));
    EXPECT_EQ(files.fullPath(folder_.file("nope.txt")), "");
    EXPECT_TRUE(files.exists("both.txt"));
    EXPECT_FALSE(files.exists("missing.txt"));

    // Replaces the whole list, including the absolute entry added above.
    files.setSearchPaths({"b", "a"});
    EXPECT_EQ(files.readText("both.txt"), "from b");
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithASeparator) {
    Files& files = Files::get();
    // One path without and one with a trailing slash, the second also two levels deep: both must
    // come back with exactly one slash at the end, so that a file name can be appended.
    for (const std::string& sub : {std::string("w1"), std::string("w2/deeper/")}) {
        files.setWritablePath(folder_.file(sub));
        std::string w = files.writablePath();
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w.back(), '/');
        EXPECT_EQ(w.find("//"), std::string::npos);
        EXPECT_TRUE(fs::is_directory(w));
        EXPECT_TRUE(files.writeWhole(w + "x.db", "x", 1));
        EXPECT_EQ(files.readText(w + "x.db"), "x");
    }
    files.setWritablePath(folder_.path());
    EXPECT_EQ(files.writablePath(), folder_.path());
}

TEST_F(FilesTest, ReadAllKeepsEveryByteAndMissingFilesReadNull) {
    // The length 6 is given because the text holds a zero byte: a, 0, b, CR, LF, 0xff. Without it
    // the string would end after the a.
    const std::string bytes("a\0b\r\n\xff", 6);
    makeFile("bin.dat", bytes);
    makeFile("empty.dat", "");
    Files& files = Files::get();
    files.setResourceRoot(folder_.path());
    files.setSearchPaths({});

    hostkit::Data d = files.readAll("bin.dat");
    ASSERT_EQ(d.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.bytes()), d.size()), bytes);
    EXPECT_EQ(files.readText(folder_.file("bin.dat")), bytes);
    // An empty file reads as null just like a missing one, so a caller cannot tell them apart by
    // the result.
    EXPECT_TRUE(files.readAll("empty.dat").isNull());
    EXPECT_TRUE(files.readAll("missing.dat").isNull());
    EXPECT_EQ(files.readText("missing.dat"), "");

    std::vector<unsigned char> moved = d.release();
    EXPECT_EQ(moved.size(), bytes.size());
    EXPECT_TRUE(d.isNull());
}

TEST_F(FilesTest, RemoveDeletesByPathOrByLookup) {
    makeFile("res/Information.txt", "found");
    makeFile("Information.txt", "writable");
    Files& files = Files::get();
    files.setResourceRoot(folder_.path());
    files.setSearchPaths({"res"});

    // The full path names one file, so the copy in res with the same name stays.
    EXPECT_TRUE(files.remove(files.writablePath() + "Information.txt"));
    EXPECT_FALSE(folder_.has("Information.txt"));
    EXPECT_TRUE(folder_.has("res/Information.txt"));
    // A bare name goes through the lookup: res is on the search path, so this time the copy there
    // is deleted.
    EXPECT_TRUE(files.remove("Information.txt"));
    EXPECT_FALSE(folder_.has("res/Information.txt"));
    EXPECT_FALSE(files.remove("Information.txt"));
    EXPECT_FALSE(files.remove(""));
}

TEST_F(FilesTest, WriteWholeReplacesTheFileAndLeavesNoTemporaryFile) {
    Files& files = Files::get();
    EXPECT_TRUE(files.writeWhole("index.db", "first", 5)); // relative: the writable folder
    EXPECT_EQ(folder_.read("index.db"), "first");
    const std::string big(100000, 'z');
    EXPECT_TRUE(files.writeWhole(folder_.file("index.db"), big.data(), big.size()));
    EXPECT_EQ(folder_.read("index.db"), big);
    EXPECT_TRUE(files.writeWhole(folder_.file("empty.db"), nullptr, 0));
    EXPECT_TRUE(folder_.has("empty.db"));
    EXPECT_EQ(folder_.read("empty.db"), "");
    // These are index.db and empty.db; a third name would be a temporary file left by a write.
    EXPECT_EQ(leftovers().size(), 2u);
}

TEST_F(FilesTest, FailedWritesLeaveTheOldFileIntact) {
    Files& files = Files::get();
    const std::string old = "old contents";
    const std::string fresh = "new contents that are longer";
    struct Case {
        const char* what;
        size_t failAfter;
    };
    // The new text has 28 bytes. Failing after 0 or 10 cuts it short, while 1000 lies beyond its
    // end, so there the failure comes once all bytes are written; the old file must survive that
    // too.
    const Case cases[] = {{"before any byte", 0}, {"half-way", 10}, {"after every byte", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("room.db", old);
        files.failNextWriteAfter(c.failAfter);
        EXPECT_FALSE(files.writeWhole(folder_.file("room.db"), fresh.data(), fresh.size()));
        EXPECT_EQ(folder_.read("room.db"), old);
        EXPECT_EQ(leftovers(), std::vector<std::string>{"room.db"});
        // The hook fires once: the next write goes through.
        EXPECT_TRUE(files.writeWhole(folder_.file("room.db"), fresh.data(), fresh.size()));
        EXPECT_EQ(folder_.read("room.db"), fresh);
    }

    // Other refusals: no folder to write into, a folder in the way, bytes missing.
    EXPECT_FALSE(files.writeWhole(folder_.file("no/such/folder/x.db"), "x", 1));
    fs::create_directories(folder_.file("adir"));
    EXPECT_FALSE(files.writeWhole(folder_.file("adir"), "x", 1));
    EXPECT_TRUE(fs::is_directory(folder_.file("adir")));
    // A null pointer is accepted with size 0, as the test before shows, but not with a size of 3.
    EXPECT_FALSE(files.writeWhole(folder_.file("room.db"), nullptr, 3));
    EXPECT_FALSE(files.writeWhole("", "x", 1));
    EXPECT_EQ(folder_.read("room.db"), fresh);
}

TEST(TestFolder, EachTestGetsAFreshEmptyFolderThatIsRemovedAfterwards) {
    std::string first;
    {
        hktest::TestFolder a;
        first = a.path();
        EXPECT_EQ(Files::get().writablePath(), first);
        EXPECT_TRUE(fs::is_empty(first));
        a.write("x.txt", "x");
        hktest::TestFolder b;
        EXPECT_NE(b.path(), a.path());
        EXPECT_TRUE(fs::is_empty(b.path()));
    }
    // The folder is gone although x.txt was still in it.
    EXPECT_FALSE(fs::exists(first));
}

} // namespace
