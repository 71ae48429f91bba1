// The record tree's own hash map against std::map as the model: inserts, refusals, removals (the
// backward shift must keep every other key findable), growth and iteration.
#include "Basic/Levels.h"
#include "Basic/RecordMap.h"
#include "Basic/levelData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct Value {
    explicit Value(int n) : n(n) {}
    int n;
};

void expectSame(const RecordMap<std::unique_ptr<Value>>& map,
                const std::map<std::string, int>& model) {
    ASSERT_EQ(map.size(), model.size());
    EXPECT_EQ(map.empty(), model.empty());
    std::map<std::string, int> seen;
    for (const auto& [key, value] : map) {
        EXPECT_TRUE(seen.emplace(key, value->n).second) << "visited twice: " << key;
    }
    EXPECT_EQ(seen, model);
    for (const auto& [key, n] : model) {
        ASSERT_NE(map.get(key), nullptr) << key;
        EXPECT_EQ(map.at(key)->n, n);
        EXPECT_EQ(map.count(key), 1u);
    }
}

TEST(RecordMap, FollowsAnOrderedModelThroughInsertsAndRemovals) {
    RecordMap<std::unique_ptr<Value>> map;
    std::map<std::string, int> model;
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.get("absent"), nullptr);
    EXPECT_EQ(map.erase("absent"), 0u);

    // Keys of every length class of the hash (empty, 1-3, 4-7, 8-16, longer), many of them so
    // that runs of neighbouring slots form and are cut by removals.
    uint32_t x = 7;
    for (int step = 0; step < 4000; ++step) {
        x = x * 1103515245u + 12345u;
        const int id = static_cast<int>((x >> 8) % 300);
        const std::string key = std::string(static_cast<size_t>(id % 23), 'k') + std::to_string(id);
        if ((x >> 4) % 3 != 0) {
            auto value = std::make_unique<Value>(step);
            const bool fresh = model.emplace(key, step).second;
            EXPECT_EQ(map.tryEmplace(key, value), fresh) << key;
            // A refused value stays with the caller.
            EXPECT_EQ(value != nullptr, !fresh);
        } else {
            EXPECT_EQ(map.erase(key), model.erase(key)) << key;
        }
        if (step % 500 == 0) {
            expectSame(map, model);
        }
    }
    expectSame(map, model);

    auto empty = std::make_unique<Value>(-1);
    EXPECT_EQ(map.tryEmplace("", empty), model.emplace("", -1).second);
    expectSame(map, model);
    EXPECT_THROW(map.at("never inserted"), std::out_of_range);

    map.clear();
    model.clear();
    expectSame(map, model);
    auto again = std::make_unique<Value>(1);
    EXPECT_TRUE(map.tryEmplace("again", again));
    model.emplace("again", 1);
    expectSame(map, model);
}

TEST(RecordMap, ReserveKeepsEveryEntryAndMovesCarryThem) {
    RecordMap<std::unique_ptr<Value>> map;
    std::map<std::string, int> model;
    for (int i = 0; i < 5; ++i) {
        auto value = std::make_unique<Value>(i);
        ASSERT_TRUE(map.tryEmplace("PokerInfo_" + std::to_string(i), value));
        model.emplace("PokerInfo_" + std::to_string(i), i);
    }
    map.reserve(100);
    expectSame(map, model);

    RecordMap<std::unique_ptr<Value>> moved(std::move(map));
    expectSame(moved, model);
    EXPECT_TRUE(map.empty()); // NOLINT(bugprone-use-after-move): a moved-from map is empty
    RecordMap<std::unique_ptr<Value>> assigned;
    assigned = std::move(moved);
    expectSame(assigned, model);
}

// Values kept in the slots move with them when the map grows and when a removal shifts entries
// back; keys and values too long to stay inline keep their own bytes through every move.
TEST(RecordMap, ValuesInTheSlotsMoveWithGrowthAndRemovals) {
    RecordMap<levelData> map;
    std::map<std::string, std::string> model;
    const auto check = [&] {
        ASSERT_EQ(map.size(), model.size());
        for (const auto& [key, text] : model) {
            const levelData* value = map.value(key);
            ASSERT_NE(value, nullptr) << key;
            EXPECT_EQ(value->read(), text) << key;
            EXPECT_EQ(map.at(key).read(), text);
        }
        size_t seen = 0;
        for (const auto& [key, value] : map) {
            EXPECT_EQ(model.at(key.str()), value.read());
            ++seen;
        }
        EXPECT_EQ(seen, model.size());
    };
    for (int i = 0; i < 200; ++i) {
        const std::string key = std::string(static_cast<size_t>(i % 40), 'k') + std::to_string(i);
        const std::string text = std::string(static_cast<size_t>(i % 37), 'v') + std::to_string(i);
        const bool hidden = i % 3 == 0;
        ASSERT_NE(map.emplace(key, 7, 9, hidden, text), nullptr);
        EXPECT_EQ(map.emplace(key, 7, 9, hidden, "other"), nullptr); // the first value stays
        model.emplace(key, text);
    }
    check();
    for (int i = 0; i < 200; i += 3) {
        const std::string key = std::string(static_cast<size_t>(i % 40), 'k') + std::to_string(i);
        EXPECT_EQ(map.erase(key), 1u);
        model.erase(key);
    }
    check();
    // A value changed in place from inline to its own bytes and back.
    levelData* value = map.value(model.begin()->first);
    value->store(std::string(50, 'x'));
    value->store("y");
    model.begin()->second = "y";
    check();
    map.clear();
    model.clear();
    check();
}

// A map whose first block is its own room: moves carry the entries out of the source's room
// (the source is left empty and usable), growth leaves the room, and every long key and value
// keeps its bytes through it all.
TEST(RecordMap, EntriesInTheMapsOwnRoomMoveOutWithIt) {
    using Small = RecordMap<levelData, 4>;
    const std::string longKey(30, 'k');
    const std::string longText(40, 'v');
    const auto fill = [&](Small& map) {
        map.reserve(3);
        ASSERT_NE(map.emplace("a", 1, 2, false, "1"), nullptr);
        ASSERT_NE(map.emplace(longKey, 1, 2, true, longText), nullptr);
    };
    const auto expectFilled = [&](const Small& map) {
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map.at("a").read(), "1");
        EXPECT_EQ(map.at(longKey).read(), longText);
        size_t seen = 0;
        for (const auto& entry : map) {
            EXPECT_FALSE(entry.first.empty());
            ++seen;
        }
        EXPECT_EQ(seen, 2u);
    };
    Small source;
    fill(source);
    expectFilled(source);
    Small moved(std::move(source));
    expectFilled(moved);
    EXPECT_TRUE(source.empty()); // NOLINT(bugprone-use-after-move): a moved-from map is empty
    EXPECT_EQ(source.begin(), source.end());
    ASSERT_NE(source.emplace("again", 1, 2, false, "x"), nullptr); // and usable again
    EXPECT_EQ(source.at("again").read(), "x");

    Small assigned;
    ASSERT_NE(assigned.emplace("old", 1, 2, false, std::string(20, 'o')), nullptr);
    assigned = std::move(moved);
    expectFilled(assigned);
    EXPECT_EQ(assigned.count("old"), 0u);

    // Growing out of the room, then moving: the pool block changes hands.
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(assigned.emplace("g" + std::to_string(i), 1, 2, false, longText), nullptr);
    }
    Small grown(std::move(assigned));
    EXPECT_EQ(grown.size(), 12u);
    EXPECT_EQ(grown.at("g9").read(), longText);
    EXPECT_EQ(grown.at(longKey).read(), longText);
    EXPECT_EQ(grown.erase("a"), 1u);
    EXPECT_EQ(grown.size(), 11u);
}

// A record's entries live in the record: removed, replaced and cleared entries free what they
// held, and the record reads and writes as before.
TEST(RecordMap, ARecordKeepsItsFirstEntriesInsideItself) {
    Levels record;
    ASSERT_EQ(record.insert("a", "1"), 1);
    ASSERT_EQ(record.insert("b", std::string(50, 'x')), 1);
    EXPECT_EQ(record.changeStrValue("b", "short"), 1);
    EXPECT_EQ(record.changeStrValue("a", std::string(60, 'y')), 1);
    EXPECT_EQ(record.delnode("a"), 1);
    for (int i = 0; i < 6; ++i) { // grows out of the record
        ASSERT_EQ(record.insert("k" + std::to_string(i), std::to_string(i)), 1);
    }
    EXPECT_EQ(record.getStrValue("b"), "short");
    EXPECT_EQ(record.getIntValue("k5"), 5);
    EXPECT_EQ(record.entries()->size(), 7u);
    record.clear();
    EXPECT_EQ(record.entries(), nullptr);
    ASSERT_EQ(record.insert("c", "3"), 1);
    EXPECT_EQ(record.getStrValue("c"), "3");
}

TEST(RecordKey, ShortKeysInsideLongOnesOwnedAndMovesEmptyTheSource) {
    for (const size_t length :
         {size_t{0}, size_t{1}, RecordKey::kInline, RecordKey::kInline + 1, size_t{100}}) {
        const std::string text(length, 'q');
        RecordKey key(text);
        EXPECT_EQ(key.size(), length);
        EXPECT_EQ(key.view(), text);
        EXPECT_EQ(std::string(key.c_str()), text); // always ends with a NUL
        EXPECT_TRUE(key == text);
        RecordKey moved(std::move(key));
        EXPECT_EQ(moved.str(), text);
        EXPECT_TRUE(key.empty()); // NOLINT(bugprone-use-after-move): a moved-from key is empty
        EXPECT_STREQ(key.c_str(), "");
    }
    // Callers join keys with texts as they did with string keys.
    const RecordKey key("mode");
    const std::string slash = "/";
    EXPECT_EQ(key + slash + "7", "mode/7");
    EXPECT_EQ("[" + key + ']', "[mode]");
    EXPECT_EQ(slash + key, "/mode");
    const std::string& copied = key;
    EXPECT_EQ(copied, "mode");
}

} // namespace
