// The record tree's own hash map against std::map as the model: inserts, refusals, removals (the
// backward shift must keep every other key findable), growth and iteration.
#include "Basic/RecordMap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct Value {
    explicit Value(int n) : n(n) {}
    int n;
};

void expectSame(const RecordMap<Value>& map, const std::map<std::string, int>& model) {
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
    RecordMap<Value> map;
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
    RecordMap<Value> map;
    std::map<std::string, int> model;
    for (int i = 0; i < 5; ++i) {
        auto value = std::make_unique<Value>(i);
        ASSERT_TRUE(map.tryEmplace("PokerInfo_" + std::to_string(i), value));
        model.emplace("PokerInfo_" + std::to_string(i), i);
    }
    map.reserve(100);
    expectSame(map, model);

    RecordMap<Value> moved(std::move(map));
    expectSame(moved, model);
    EXPECT_TRUE(map.empty()); // NOLINT(bugprone-use-after-move): a moved-from map is empty
    RecordMap<Value> assigned;
    assigned = std::move(moved);
    expectSame(assigned, model);
}

} // namespace
