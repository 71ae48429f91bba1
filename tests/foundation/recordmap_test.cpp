// The record tree's own hash map against std::map as the model: inserts, refusals, removals (the
// backward shift must keep every other key findable), growth and iteration.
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
