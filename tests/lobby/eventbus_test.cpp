/*
 * Fixes the listener rules of the event bus. Adding a listener gives back an EventArg token, a
 * trigger calls the name's listeners in the order they were added, and a removal needs the token's
 * name, kind and index. A trigger walks the live list by position, so a listener that adds or
 * removes others changes the walk it is part of. The bus is one static object for the whole
 * program, so the fixture works under a name of its own and clears it around each test.
 */
#include "Managers.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/UIEventName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::Value;

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { lobbytest::bus()->RemoveAllEventListener(kName); }
    // The listeners capture the fixture or locals of the test, so none may stay on the bus once
    // the test is over.
    void TearDown() override { lobbytest::bus()->RemoveAllEventListener(kName); }

    // Registers a listener that writes its label into calls_.
    EventArg listen(const std::string& label) {
        return lobbytest::bus()->AddEventListener(
            kName, [this, label](Value) { calls_.push_back(label); });
    }
    // Clears the record first, so the returned labels come from this one trigger.
    std::vector<std::string> trigger() {
        calls_.clear();
        lobbytest::bus()->TriggerEvent(kName, Value(1));
        return calls_;
    }
    void remove(const EventArg& token) {
        lobbytest::bus()->RemoveEventListener(token.name, token.type, token.index);
    }

    const std::string kName = "test.bus.event";
    std::vector<std::string> calls_;
};

struct RemovalCase {
    const char* title;
    std::vector<int> removeOrder; // positions into {first, second, third}
    std::vector<std::vector<std::string>> callsAfterEach;
};

// The row "second twice" uses a spent token again; that must not take out the listener that has
// moved into its place.
TEST_F(EventBusTest, RemovalByTokenLeavesTheOthersInOrder) {
    const std::vector<RemovalCase> cases = {
        {"second, third, first", {1, 2, 0}, {{"first", "third"}, {"first"}, {}}},
        {"first, second", {0, 1}, {{"second", "third"}, {"third"}}},
        {"second twice", {1, 1}, {{"first", "third"}, {"first", "third"}}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Rows may leave listeners behind: after "first, second" the third is still there and
        // would be called in the next row.
        lobbytest::bus()->RemoveAllEventListener(kName);
        // A braced list is evaluated from left to right, so the listeners are added in the order
        // the checks expect.
        std::vector<EventArg> tokens = {listen("first"), listen("second"), listen("third")};
        EXPECT_EQ(trigger(), (std::vector<std::string>{"first", "second", "third"}));
        for (size_t step = 0; step < c.removeOrder.size(); ++step) {
            remove(tokens[c.removeOrder[step]]);
            EXPECT_EQ(trigger(), c.callsAfterEach[step]) << "after step " << step;
        }
    }
}

TEST_F(EventBusTest, TokensCarryKindZeroAndIndexesAreNeverGivenTwice) {
    EventArg a = listen("a");
    EventArg b = listen("b");
    EXPECT_EQ(a.type, EVENT_TYPE_NORMAL);
    EXPECT_EQ(a.name, kName);
    EXPECT_EQ(b.index, a.index + 1);
    // The highest index is free again after this, yet c must get the one after it. Reuse would let
    // an old token remove a newer listener.
    remove(b);
    EventArg c = listen("c");
    EXPECT_EQ(c.index, b.index + 1);
    // Even after the name went as a whole.
    lobbytest::bus()->RemoveAllEventListener(kName);
    EventArg d = listen("d");
    EXPECT_EQ(d.index, c.index + 1);
    EXPECT_EQ(trigger(), (std::vector<std::string>{"d"}));
}

TEST_F(EventBusTest, RemovalThatNamesNothingDoesNothing) {
    EventArg a = listen("a");
    listen("b");
    // The three calls each get one part of the token wrong: first the kind, then the name, then
    // the index.
    lobbytest::bus()->RemoveEventListener(kName, static_cast<EVENT_TYPE>(1), a.index);
    lobbytest::bus()->RemoveEventListener("test.bus.other", EVENT_TYPE_NORMAL, a.index);
    lobbytest::bus()->RemoveEventListener(kName, EVENT_TYPE_NORMAL, 12345);
    EXPECT_EQ(trigger(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventBusTest, TriggeringWithoutListenersDoesNothing) {
    lobbytest::bus()->TriggerEvent("test.bus.never", Value(3));
    EventArg a = listen("a");
    remove(a);
    EXPECT_TRUE(trigger().empty());
    EventController* controller = lobbytest::bus()->getController();
    // Removing the last listener keeps the name known with an empty list, while triggering a name
    // that was never added does not create it.
    EXPECT_TRUE(controller->ContainsEvent(kName, EVENT_TYPE_NORMAL));
    EXPECT_FALSE(controller->ContainsEvent(kName, static_cast<EVENT_TYPE>(1)));
    EXPECT_FALSE(controller->ContainsEvent("test.bus.never", EVENT_TYPE_NORMAL));
}

TEST_F(EventBusTest, ListenerAddedDuringTriggerRunsInTheSameTriggerLast) {
    listen("first");
    lobbytest::bus()->AddEventListener(kName, [this](Value) {
        calls_.push_back("adder");
        // The size is 2 when this runs, so "late" is added once, at position 3, and the walk still
        // reaches it after "third".
        if (calls_.size() < 5)
            listen("late");
    });
    listen("third");
    EXPECT_EQ(trigger(), (std::vector<std::string>{"first", "adder", "third", "late"}));
}

TEST_F(EventBusTest, ListenerRemovingItselfShiftsTheRest) {
    // Declared first and captured by reference, because the real token exists only after
    // AddEventListener has returned.
    EventArg self("", EVENT_TYPE_NORMAL, -1);
    listen("first");
    self = lobbytest::bus()->AddEventListener(kName, [this, &self](Value) {
        calls_.push_back("self");
        remove(self);
    });
    listen("third");
    listen("fourth");
    // The removal shifts "third" into the walked position, so this walk skips it.
    EXPECT_EQ(trigger(), (std::vector<std::string>{"first", "self", "fourth"}));
    // The second trigger shows that "third" was passed over once but is still registered.
    EXPECT_EQ(trigger(), (std::vector<std::string>{"first", "third", "fourth"}));
}

TEST_F(EventBusTest, ListenerEmptyingTheNameEndsTheWalk) {
    listen("first");
    lobbytest::bus()->AddEventListener(kName, [this](Value) {
        calls_.push_back("clear");
        // Removes the running listener along with the others, so the walk has to notice the
        // shorter list once the call returns.
        lobbytest::bus()->RemoveAllEventListener(kName);
    });
    listen("third");
    EXPECT_EQ(trigger(), (std::vector<std::string>{"first", "clear"}));
    EXPECT_EQ(lobbytest::bus()->getController()->ListenerCount(kName), 0u);
}

TEST_F(EventBusTest, EachListenerGetsItsOwnCopyOfTheValue) {
    hostkit::ValueMap map;
    map["seat"] = Value(2);
    std::vector<int> seen;
    for (int i = 0; i < 2; ++i) {
        lobbytest::bus()->AddEventListener(kName, [&seen](Value v) {
            seen.push_back(v.at("seat").asInt());
            // Writes into this listener's copy; if the copies shared their map, the second
            // listener would record 99.
            v.mutableMap()["seat"] = Value(99);
        });
    }
    lobbytest::bus()->TriggerEvent(kName, Value(map));
    EXPECT_EQ(seen, (std::vector<int>{2, 2}));
}

TEST(EventNames, SharedNamesKeepTheirSpelling) {
    // Adding and triggering meet by the text of the name, so a changed spelling would part the two
    // sides without a compile error.
    EXPECT_EQ(HALL_EVENT_CREATE_LOADING, "HallEvent.CREATE.LOADING");
    EXPECT_EQ(HALL_EVENT_REMOVE_LOADING, "HallEvent.REMOVE.LOADING");
    EXPECT_EQ(RESUME_PALY_POSITION_EVENT, "RESUME_PALY_POSITION_EVENT");
    EXPECT_EQ(GAMESERVER_CTECT_RECONN_EVENT, "GAMESERVER.CTECT.RECONN");
}

} // namespace

namespace {

TEST(EventBusManager, TheStaticBusAndAudioAreThereBeforeAnyTestRuns) {
    // lobbytest::bus() hands out this pointer as it is, so the bus tests need it set before they
    // start.
    EXPECT_NE(Singleton<EventControllerDispatcher>::mSingleton, nullptr);
    EXPECT_NE(Singleton<CommonAudio>::mSingleton, nullptr);
}

} // namespace
