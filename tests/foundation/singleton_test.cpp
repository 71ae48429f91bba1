#include "CConfig/Singleton.h"
#include "CConfig/cAutoFun.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"

#include <gtest/gtest.h>

namespace {

// The static managers are built before main and stay reachable through their pointers.
TEST(Singleton, StaticManagersAreThereBeforeAnyTestRuns) {
    EXPECT_NE(Singleton<cIndexManger>::mSingleton, nullptr);
    EXPECT_NE(Singleton<DBConfig>::mSingleton, nullptr);
    EXPECT_NE(Singleton<cAutoFun>::mSingleton, nullptr);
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
        EXPECT_EQ(Singleton<DBConfig>::mSingleton, &outer);
    }
    EXPECT_EQ(Singleton<DBConfig>::mSingleton, before);
}

} // namespace
