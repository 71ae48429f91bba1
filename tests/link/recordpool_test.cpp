// The record pool under the link's use: bodies read on one thread and freed on another, threads
// that end with blocks kept, and the bound on what a thread keeps.
#include "Basic/LevelManage.h"
#include "Basic/RecordPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string body(int groups) {
    std::string text;
    for (int i = 0; i < groups; ++i) {
        text += "[PokerInfo_" + std::to_string(i) + "=PokerPoint," + std::to_string(2 + i) +
                ",PokerSuit," + std::to_string(1 + i % 4) + "]";
    }
    return text;
}

TEST(RecordPool, FreedBlocksServeTheNextAllocationOfTheirSize) {
    void* a = RecordPool::allocate(40);
    const unsigned before = RecordPool::kept(40);
    RecordPool::deallocate(a, 40);
    EXPECT_EQ(RecordPool::kept(40), before + 1);
    EXPECT_EQ(RecordPool::kept(33), before + 1); // one size class of 16 bytes
    void* b = RecordPool::allocate(48);
    EXPECT_EQ(b, a);
    EXPECT_EQ(RecordPool::kept(40), before);
    RecordPool::deallocate(b, 48);

    // Larger blocks come from and go back to the heap.
    void* big = RecordPool::allocate(RecordPool::kLargest + 1);
    RecordPool::deallocate(big, RecordPool::kLargest + 1);
    EXPECT_EQ(RecordPool::kept(RecordPool::kLargest + 1), 0u);
    RecordPool::deallocate(nullptr, 40);
}

TEST(RecordPool, AThreadKeepsABoundedNumberOfBlocks) {
    std::vector<void*> blocks;
    for (unsigned i = 0; i < RecordPool::kKept + 50; ++i) {
        blocks.push_back(RecordPool::allocate(200));
    }
    for (void* b : blocks) {
        RecordPool::deallocate(b, 200);
    }
    EXPECT_EQ(RecordPool::kept(200), RecordPool::kKept);
}

// Bodies read on a worker and destroyed on this thread, as the link hands them over; the worker
// ends with blocks kept, which it must give back (the leak check at exit sees any it does not).
TEST(RecordPool, BodiesReadOnOneThreadAreFreedOnAnother) {
    const std::string text = body(15);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<LevelManage>> read;
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) {
                auto m = std::make_unique<LevelManage>();
                ASSERT_TRUE(m->setBuffer(text.c_str(), true, BUFFER_TEXT));
                read.push_back(std::move(m));
            }
            // Some made and freed here, so the worker's own cache holds blocks when it ends.
            for (int i = 0; i < 20; ++i) {
                LevelManage m;
                ASSERT_TRUE(m.setBuffer(text.c_str(), true, BUFFER_TEXT));
            }
        });
        worker.join();
        ASSERT_EQ(read.size(), 50u);
        for (const auto& m : read) {
            ASSERT_EQ(m->groups().size(), 15u);
            EXPECT_EQ(m->getLevels("PokerInfo_7")->getIntValue("PokerPoint"), 9);
        }
        read.clear();
        // Blocks freed here are this thread's now, and serve its next bodies.
        LevelManage again;
        ASSERT_TRUE(again.setBuffer(text.c_str(), true, BUFFER_TEXT));
        EXPECT_EQ(again.getLevels("PokerInfo_14")->getStrValue("PokerSuit"), "3");
    }
}

} // namespace
