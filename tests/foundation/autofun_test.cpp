/*
 * Exercises cAutoFun, a registry that maps message ids to handlers, through insert, exec, size,
 * has and clear. Each test builds its own registries, so no handler carries over from one test to
 * the next. What exec returns is the handler's own number, or 0 when the id is unknown, the
 * handler is empty or it throws. The last test changes the registry from inside a running handler.
 */
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Handlers only pass the packet pointer on; it is never read here.
sMap* fakePacket(int& slot) {
    return reinterpret_cast<sMap*>(&slot);
}

TEST(cAutoFun, ResultsOfHandlersAndMissingOnes) {
    struct Case {
        const char* what;
        cAutoFun::Handler handler;
        int expected;
    };
    const Case cases[] = {
        {"handled", [](sMap*) { return 1; }, 1},
        {"not handled", [](sMap*) { return 0; }, 0},
        {"back to login", [](sMap*) { return -1; }, -1},
        {"throws an exception", [](sMap*) -> int { throw std::runtime_error("bad body"); }, 0},
        {"throws a non-exception", [](sMap*) -> int { throw 7; }, 0},
        {"empty handler", cAutoFun::Handler(), 0},
    };
    for (const Case& c : cases) {
        cAutoFun registry;
        // insert answers 1 for the empty handler too, so its result does not tell whether exec
        // will find something to call.
        EXPECT_EQ(registry.insert(MSG_SERVER_TABLE_ANSWER, c.handler), 1) << c.what;
        EXPECT_EQ(registry.exec(MSG_SERVER_TABLE_ANSWER, nullptr), c.expected) << c.what;
        // An id without a handler gives 0 even while the handler of another id would return 1 or
        // -1.
        EXPECT_EQ(registry.exec(MSG_LOGIN_REFUSED_HALT, nullptr), 0) << c.what << " (other id)";
    }
    cAutoFun empty;
    EXPECT_EQ(empty.exec(MSG_SERVER_TABLE_ANSWER, nullptr), 0);
}

TEST(cAutoFun, PassesThePacketAndLatestRegistrationWins) {
    cAutoFun registry;
    int slot = 0;
    sMap* seen = nullptr;
    int firstCalls = 0;
    registry.insert(MSG_DEAL, [&](sMap*) {
        ++firstCalls;
        return 1;
    });
    // A second insert for the same id replaces the first handler instead of joining it, so
    // firstCalls stays 0 and size stays 1.
    registry.insert(MSG_DEAL, [&](sMap* p) {
        seen = p;
        return -1;
    });
    EXPECT_EQ(registry.exec(MSG_DEAL, fakePacket(slot)), -1);
    EXPECT_EQ(registry.exec(MSG_DEAL, fakePacket(slot)), -1);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(seen, fakePacket(slot));
    EXPECT_EQ(registry.size(), 1u);
}

TEST(cAutoFun, ClearRemovesEveryHandler) {
    cAutoFun registry;
    registry.insert(1, [](sMap*) { return 1; });
    registry.insert(2, [](sMap*) { return 1; });
    registry.clear();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(registry.exec(1, nullptr), 0);
    registry.insert(1, [](sMap*) { return 1; });
    EXPECT_EQ(registry.exec(1, nullptr), 1);
}

// The running handler's captures must outlive its own removal (AddressSanitizer checks).
TEST(cAutoFun, AHandlerMayReplaceOrEraseItselfWhileItRuns) {
    cAutoFun registry;
    auto text = std::make_shared<std::string>("captured state of the running handler");
    int replacementCalls = 0;
    registry.insert(MSG_LOGIN_OK, [&registry, &replacementCalls, text](sMap*) {
        registry.insert(MSG_LOGIN_OK, [&replacementCalls](sMap*) {
            ++replacementCalls;
            return 1;
        });
        return text->size() > 0 ? -1 : 0;
    });
    // With the test's own reference gone, the string lives on only through the handler's capture,
    // so freeing the handler too early would show when it reads text.
    text.reset();
    EXPECT_EQ(registry.exec(MSG_LOGIN_OK, nullptr), -1);
    EXPECT_EQ(registry.exec(MSG_LOGIN_OK, nullptr), 1);
    EXPECT_EQ(replacementCalls, 1);

    auto more = std::make_shared<std::string>("more");
    registry.insert(7, [&registry, more](sMap*) {
        registry.clear();
        return static_cast<int>(more->size());
    });
    more.reset();
    // 4 is the length of "more", read after clear has already emptied the registry.
    EXPECT_EQ(registry.exec(7, nullptr), 4);
    EXPECT_FALSE(registry.has(7));
}

} // namespace
