/*
 * Checks which object the `Singleton<T>::mSingleton` pointers name while further instances come
 * and go. Two behaviours are held apart: extra `ThreadPool` and `SendLogic` objects leave the
 * pointer on the static instance, while a new `DBConfig` takes it and gives it back when it ends.
 * The tests compare against the pointer they find at their start, so they rely on no other test
 * leaving it changed.
 */
#include "Basic/CKey.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/Singleton.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/ThreadPool.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The static managers are built before main and stay reachable through their pointers.
TEST(Singleton, StaticManagersAreThereBeforeAnyTestRuns) {
    EXPECT_NE(Singleton<cIndexManger>::mSingleton, nullptr);
    EXPECT_NE(Singleton<DBConfig>::mSingleton, nullptr);
    EXPECT_NE(Singleton<cAutoFun>::mSingleton, nullptr);
    EXPECT_NE(Singleton<CKey>::mSingleton, nullptr);
    EXPECT_NE(Singleton<ThreadPool>::mSingleton, nullptr);
    EXPECT_NE(Singleton<SendLogic>::mSingleton, nullptr);
    EXPECT_NE(Singleton<CCConfig>::mSingleton, nullptr);
    EXPECT_NE(Singleton<CCSceneList>::mSingleton, nullptr);
    EXPECT_EQ(&ThreadPool::current(), Singleton<ThreadPool>::mSingleton)
        << "workers start through the static pool";
}

// Pools and queues made besides the static ones (the older connection classes make their own
// queues) never take the pointer, whatever order they end in.
TEST(Singleton, OtherPoolsAndQueuesLeaveThePointerAlone) {
    ThreadPool* pool = Singleton<ThreadPool>::mSingleton;
    SendLogic* queue = Singleton<SendLogic>::mSingleton;
    auto firstPool = std::make_unique<ThreadPool>();
    auto secondPool = std::make_unique<ThreadPool>();
    auto firstQueue = std::make_unique<SendLogic>();
    auto secondQueue = std::make_unique<SendLogic>();
    EXPECT_EQ(Singleton<ThreadPool>::mSingleton, pool);
    EXPECT_EQ(Singleton<SendLogic>::mSingleton, queue);
    // The older objects end first on purpose. If pools took and handed back the pointer as
    // `DBConfig` does, the second would have remembered the first, and ending it last would
    // restore a pointer to a destroyed pool.
    firstPool.reset();
    firstQueue.reset();
    EXPECT_EQ(Singleton<ThreadPool>::mSingleton, pool);
    EXPECT_EQ(Singleton<SendLogic>::mSingleton, queue);
    secondPool.reset();
    secondQueue.reset();
    EXPECT_EQ(Singleton<ThreadPool>::mSingleton, pool);
    EXPECT_EQ(Singleton<SendLogic>::mSingleton, queue);
    EXPECT_EQ(&ThreadPool::current(), pool);
}

TEST(Singleton, AnotherInstanceTakesThePointerAndHandsItBack) {
    DBConfig* before = Singleton<DBConfig>::mSingleton;
    {
        DBConfig outer;
        EXPECT_EQ(Singleton<DBConfig>::mSingleton, &outer);
        {
            DBConfig inner;
            EXPECT_EQ(Singleton<DBConfig>::mSingleton, &inner);
        }
        // The pointer goes back one step, to `outer` and not straight to the static instance, so
        // nested instances have to end in reverse order, as these scopes make them do.
        EXPECT_EQ(Singleton<DBConfig>::mSingleton, &outer);
    }
    EXPECT_EQ(Singleton<DBConfig>::mSingleton, before);
}

} // namespace
