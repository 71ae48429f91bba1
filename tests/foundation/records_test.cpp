#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Every behaviour of a record must hold the same with and without value obfuscation.
class RecordTest : public ::testing::TestWithParam<bool> {
protected:
    // The flag is set before the first insert, so every value the test stores goes in under the
    // mode being tested.
    std::unique_ptr<Levels> make() const {
        auto r = std::make_unique<Levels>();
        r->setObfuscate(GetParam());
        return r;
    }
};

// Bool() yields false and true, so each TEST_P body runs once per mode; the plain TEST cases below
// set the flag themselves where they need it.
INSTANTIATE_TEST_SUITE_P(PlainAndObfuscated, RecordTest, ::testing::Bool());

TEST_P(RecordTest, IntegerRules) {
    auto r = make();
    EXPECT_EQ(LEVELS_NO_VALUE, r->getIntValue("x")); // no map yet
    struct Case {
        const char* value;
        int want;
    };
    // Leading blanks and a sign are accepted, reading stops at the first non-digit ("42abc" gives
    // 42), and text without digits gives 0. Values beyond the int range are clamped to its ends
    // instead of wrapping. Only the empty text reads as having no value, apart from the last row:
    // that stored number equals LEVELS_NO_VALUE, so a caller cannot tell it from an absent key.
    const Case cases[] = {
        {"", LEVELS_NO_VALUE},
        {"42abc", 42},
        {"abc", 0},
        {" -5", -5},
        {"+7", 7},
        {"\t12", 12},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"-10000000", LEVELS_NO_VALUE},
    };
    for (const Case& c : cases) {
        // Prefixing the text with "k" gives every row its own key, so no insert is refused as a
        // duplicate.
        ASSERT_EQ(1, r->insert(std::string("k") + c.value, c.value));
        EXPECT_EQ(c.want, r->getIntValue(std::string("k") + c.value)) << '"' << c.value << '"';
    }
    EXPECT_EQ(LEVELS_NO_VALUE, r->getIntValue("absent"));
}

TEST_P(RecordTest, InsertNeverOverwritesAndChangeOnlyExisting) {
    auto r = make();
    EXPECT_EQ("", r->finds("a"));
    EXPECT_EQ(1, r->insert("a", "first"));
    EXPECT_EQ(0, r->insert("a", "second"));
    EXPECT_EQ("first", r->getStrValue("a"));

    // An empty text may be inserted and makes a real entry, although finds and getIntValue answer
    // for it just as they do for an absent key.
    EXPECT_EQ(1, r->insert("empty", ""));
    EXPECT_EQ("", r->finds("empty"));
    EXPECT_EQ(LEVELS_NO_VALUE, r->getIntValue("empty"));

    // Changing to an empty text reports 1 because the key exists, yet leaves the old value; a
    // return of 1 therefore does not prove that the value changed.
    EXPECT_EQ(1, r->changeStrValue("a", ""));
    EXPECT_EQ("first", r->finds("a"));
    EXPECT_EQ(1, r->changeStrValue("a", "third"));
    EXPECT_EQ("third", r->finds("a"));
    EXPECT_EQ(1, r->changeStrValue("empty", "now"));
    EXPECT_EQ("now", r->finds("empty"));
    EXPECT_EQ(0, r->changeStrValue("absent", "v"));
    EXPECT_EQ(0, r->changeIntValue("absent", 3));
    // A refused change must not create the key as a side effect.
    EXPECT_EQ(0, r->entries()->count("absent"));

    EXPECT_EQ(1, r->insert("n", 0));
    EXPECT_EQ(1, r->changeIntValue("n", -5));
    EXPECT_EQ("-5", r->finds("n"));
    EXPECT_EQ(-5, r->getIntValue("n"));

    EXPECT_EQ(1, r->delnode("n"));
    EXPECT_EQ(0, r->delnode("n"));
    EXPECT_EQ("", r->finds("n"));

    // The map comes into being with the first insert; a change or removal on a new record returns
    // 0 and leaves entries() null.
    Levels fresh;
    EXPECT_EQ(0, fresh.changeStrValue("a", "v"));
    EXPECT_EQ(0, fresh.delnode("a"));
    EXPECT_EQ(nullptr, fresh.entries());
}

// Values short enough to sit inside their value object and longer ones that do not, changed from
// one kind to the other, read back and written as the same text.
TEST_P(RecordTest, ValuesOfEveryLengthReadAndWriteBack) {
    for (size_t length : {1u, 14u, 15u, 16u, 17u, 40u, 300u}) {
        SCOPED_TRACE(length);
        const std::string value(length, 'v');
        // Picks a replacement from the other side of the 15-character mark: length 15 gets 60
        // characters, length 16 gets 3. Changing to it and back again crosses the mark in both
        // directions.
        const std::string other(length > 15 ? 3 : 60, 'w');
        auto r = make();
        ASSERT_EQ(r->insert("k", value), 1);
        EXPECT_EQ(r->getStrValue("k"), value);
        // The count includes the closing NUL, so a 15-character value reports 16 bytes.
        EXPECT_EQ(r->entries()->at("k").byteCount(), static_cast<int>(length + 1));
        // The caller owns the array getBuffer returns, and the unique_ptr frees it with delete[].
        std::unique_ptr<char[]> text(r->getBuffer(BUFFER_TEXT));
        EXPECT_EQ(std::string(text.get()), "k," + value);
        ASSERT_EQ(r->changeStrValue("k", other), 1);
        EXPECT_EQ(r->getStrValue("k"), other);
        ASSERT_EQ(r->changeStrValue("k", ""), 1); // an empty text keeps the value
        EXPECT_EQ(r->getStrValue("k"), other);
        ASSERT_EQ(r->changeStrValue("k", value), 1);
        // The text is taken again after the changes, so the second record is filled from a value
        // that has been replaced twice, not from the first insert.
        text.reset(r->getBuffer(BUFFER_TEXT));
        auto back = make();
        ASSERT_TRUE(back->setBuffer(text.get(), BUFFER_TEXT));
        EXPECT_EQ(back->getStrValue("k"), value);
    }
}

TEST_P(RecordTest, ClearTurnsItBackIntoANewRecord) {
    auto r = make();
    r->insert("a", "1");
    r->delnode("a");
    ASSERT_NE(nullptr, r->entries()); // emptied, still has its map
    EXPECT_EQ(0u, r->entries()->size());
    r->insert("a", "1");
    r->clear();
    EXPECT_EQ(nullptr, r->entries());
    EXPECT_EQ(LEVELS_NO_VALUE, r->getIntValue("a"));
    Levels target;
    // After clear there is no map, so copying fails as it does for a record never filled; an
    // emptied record would copy successfully.
    EXPECT_FALSE(r->copy_Level(&target));
    EXPECT_EQ(1, r->insert("a", "2"));
    EXPECT_EQ("2", r->finds("a"));
}

TEST_P(RecordTest, CopySemantics) {
    auto never = make();
    Levels target;
    target.insert("t", "1");
    EXPECT_FALSE(never->copy_Level(&target));
    EXPECT_FALSE(never->copy_Level(nullptr));
    EXPECT_EQ(1u, target.entries()->size());

    auto emptied = make();
    emptied->insert("x", "1");
    emptied->delnode("x");
    // Nothing is copied, but the source has a map, and that is enough for success.
    EXPECT_TRUE(emptied->copy_Level(&target));

    // The pair before the clash is copied, then the copy stops.
    auto source = make();
    source->insert("a", "1");
    Levels clash;
    clash.insert("b", "old");
    auto two = make();
    two->insert("a", "1");
    two->insert("b", "2");
    EXPECT_FALSE(two->copy_Level(&clash));
    EXPECT_EQ("old", clash.finds("b"));
    // Iteration order decides whether "a" came before "b"; either way "b" keeps its value and
    // "a", when copied, is the clear text.
    if (clash.entries()->count("a") != 0) {
        EXPECT_EQ("1", clash.finds("a"));
    }

    // Copies carry the target's obfuscation, values stay the clear texts.
    Levels obfuscatedTarget;
    // The target uses the opposite mode from the source, so passing stored bytes across unchanged
    // would make the read below fail.
    obfuscatedTarget.setObfuscate(!GetParam());
    EXPECT_TRUE(source->copy_Level(&obfuscatedTarget));
    EXPECT_EQ("1", obfuscatedTarget.finds("a"));
    EXPECT_FALSE(source->copy_Level(source.get())); // every key is already there
    EXPECT_EQ(1u, source->entries()->size());
}

TEST(RecordObfuscation, StoredBytesAreScrambledAndReadsLeaveThemAlone) {
    Levels plain;
    Levels hidden;
    hidden.setObfuscate(true);
    for (Levels* r : {&plain, &hidden}) {
        r->insert("name", "Tom");
        r->insert("money", 120);
    }
    // This pointer leads into the record's own map, where values can move when it grows, so
    // nothing is inserted while it is in use.
    const levelData* stored = &hidden.entries()->at("name");
    ASSERT_EQ(4, stored->byteCount());
    EXPECT_TRUE(stored->obfuscated());
    EXPECT_NE(0, std::memcmp(stored->bytes(), "Tom", 4));
    // The explicit length matters: scrambled bytes may contain a zero, which would end a C string
    // early.
    const std::string before(reinterpret_cast<const char*>(stored->bytes()), 4);
    EXPECT_EQ("Tom", hidden.finds("name"));
    EXPECT_EQ("Tom", hidden.finds("name"));
    EXPECT_EQ(before, std::string(reinterpret_cast<const char*>(stored->bytes()), 4));
    EXPECT_EQ(0, std::memcmp(plain.entries()->at("name").bytes(), "Tom", 4));
    EXPECT_EQ(plain.getIntValue("money"), hidden.getIntValue("money"));

    // Reads do not write, so two threads may read one obfuscated record at once.
    std::string seen[2];
    // Each thread writes only its own element of seen, and the main thread reads them after both
    // joins, so the record is the only thing they share.
    std::thread a([&] {
        for (int i = 0; i < 200; ++i)
            seen[0] = hidden.finds("name");
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i)
            seen[1] = hidden.finds("name");
    });
    a.join();
    b.join();
    EXPECT_EQ("Tom", seen[0]);
    EXPECT_EQ("Tom", seen[1]);
}

TEST(RecordManager, OwnershipAndCopies) {
    LevelManage m;
    auto* g = new Levels;
    g->insert("a", "1");
    // A return of 1 hands the record to the manager, which is why g is never deleted here.
    EXPECT_EQ(1, m.insert("g", g));
    EXPECT_EQ(g, m.getLevels("g"));
    EXPECT_EQ(nullptr, m.getLevels("h"));
    EXPECT_EQ(0, m.insert("x", nullptr));

    auto second = std::make_unique<Levels>();
    EXPECT_EQ(0, m.insert("g", second.get())); // refused: the caller still owns it
    second->insert("b", "2");

    Levels never;
    // insertCopy fails when the record copy fails, and the name must not be left behind with an
    // empty group.
    EXPECT_FALSE(m.insertCopy("n", &never));
    EXPECT_EQ(nullptr, m.getLevels("n"));
    EXPECT_FALSE(m.insertCopy("g", second.get()));
    EXPECT_FALSE(m.insertCopy("z", nullptr));
    m.setObfuscate(true);
    EXPECT_TRUE(m.insertCopy("h", second.get()));
    ASSERT_NE(nullptr, m.getLevels("h"));
    EXPECT_TRUE(m.getLevels("h")->getObfuscate());
    EXPECT_EQ("2", m.getLevels("h")->finds("b"));

    EXPECT_EQ(1, m.delLevels("h"));
    EXPECT_EQ(0, m.delLevels("h"));
}

TEST(RecordManager, CopyLevel) {
    Levels group;
    group.insert("a", "1");
    LevelManage source;
    source.insertCopy("g", &group);
    LevelManage target;
    EXPECT_FALSE(source.copyLevel(nullptr, true));

    // Into itself: refused, nothing lost.
    EXPECT_FALSE(source.copyLevel(&source, true));
    ASSERT_NE(nullptr, source.getLevels("g"));
    EXPECT_EQ("1", source.getLevels("g")->finds("a"));

    target.insert("old", new Levels);
    // True replaces the target's content, hence "old" is gone; false adds to it and fails on the
    // first name already present.
    EXPECT_TRUE(source.copyLevel(&target, true));
    EXPECT_EQ(nullptr, target.getLevels("old"));
    EXPECT_EQ("1", target.getLevels("g")->finds("a"));
    EXPECT_FALSE(source.copyLevel(&target, false)); // "g" is there already
    EXPECT_EQ(1u, target.groups().size());

    // A group that never had an entry stops the copy.
    source.insert("never", new Levels);
    LevelManage third;
    EXPECT_FALSE(source.copyLevel(&third, true));
    EXPECT_EQ(nullptr, third.getLevels("never"));
}

TEST(RecordSuperManager, InsertCopyAndClear) {
    sLevelManage all;
    auto* m = new LevelManage;
    auto* g = new Levels;
    g->insert("a", "1");
    m->insert("g", g);
    EXPECT_EQ(1, all.insert("m", m));
    // The refused pointer is the very one already held, so a refusal must not free it; m is used
    // again below.
    EXPECT_EQ(0, all.insert("m", m));
    EXPECT_EQ(0, all.insert("n", nullptr));
    EXPECT_EQ(m, all.getLevels("m"));

    EXPECT_EQ(1, all.insertCopy("copy", m));
    EXPECT_EQ("1", all.getLevels("copy")->getLevels("g")->finds("a"));
    EXPECT_EQ(0, all.insertCopy("copy", m));
    EXPECT_EQ(0, all.insertCopy("null", nullptr));

    // m can still be changed through the raw pointer while all holds it. The empty group makes the
    // whole copy fail, and no partly filled "bad" may remain.
    m->insert("never", new Levels);
    EXPECT_EQ(0, all.insertCopy("bad", m));
    EXPECT_EQ(nullptr, all.getLevels("bad"));

    // The managers go with the clear, so m and g are not touched afterwards, and the name "m" is
    // free for a new object.
    all.clear();
    EXPECT_EQ(nullptr, all.getLevels("m"));
    EXPECT_EQ(nullptr, all.getLevels("copy"));
    EXPECT_EQ(1, all.insert("m", new LevelManage));
}

} // namespace
