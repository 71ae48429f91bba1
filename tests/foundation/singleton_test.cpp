#include "CConfig/Singleton.h"
#include "CConfig/cAutoFun.h"

#include <gtest/gtest.h>

namespace {

// The static managers are built before main and stay reachable through their pointers.
TEST(Singleton, StaticManagersAreThereBeforeAnyTestRuns) {
    EXPECT_NE(Singleton<cAutoFun>::mSingleton, nullptr);
}

TEST(Singleton, AnotherInstanceTakesThePointerAndHandsItBack) {
    cAutoFun* before = Singleton<cAutoFun>::mSingleton;
    {
        cAutoFun outer;
        EXPECT_EQ(Singleton<cAutoFun>::mSingleton, &outer);
        {
            cAutoFun inner;
            EXPECT_EQ(Singleton<cAutoFun>::mSingleton, &inner);
        }
        EXPECT_EQ(Singleton<cAutoFun>::mSingleton, &outer);
    }
    EXPECT_EQ(Singleton<cAutoFun>::mSingleton, before);
}

} // namespace
