/*
 * Runs a result screen against real singletons and keeps what it causes: each listed bus event is
 * written to events_ as one line, then onEvent runs if a test has set it. SetUp builds on the
 * table fixture, so the view is chosen before the base makes its scene, and the script, Java call
 * and listeners follow. The text builders and scores() supply the record a screen reads. TearDown
 * undoes this in turn, before the base fixture drops its own objects.
 */
#pragma once
// What the result screens' tests share: the table fixture on a 1136 x 640 view, seats for the
// players of the room, a score record as message 20012 brings it, the Java side's share call
// declared, and the bus events of the table screen recorded.

#include "TableFixture.h"

#include "GUI/EventControllerDispatcher.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/scene/Director.h"
#include "support/ServiceRecorders.h"

#include <memory>
#include <string>
#include <vector>

namespace tabletest {

class ResultTest : public TableTest {
public:
    static constexpr const char* kJavaClass = "org/hostkit/cpp/AppActivity";
    static constexpr const char* kEvents[] = {"RESET.GAME.CONTINUE.EVENT",
                                              "RESUME_PALY_POSITION_EVENT", "20013",
                                              "CLEAR.GAME.NUM.EVENT", "GAMEINFO.SCORE"};

    void SetUp() override {
        hktest::useGameScreen();
        TableTest::SetUp();
        auto* java = new Levels();
        java->insert("javaStr", kJavaClass);
        script_.insert("Config", java);
        ASSERT_EQ(config_.setConfig(&script_), 1);
        // Three strings in and nothing out: the signature becomes
        // "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V". A call with another
        // signature would not match this declaration.
        const std::string s = "Ljava/lang/String;";
        hostkit::JavaBridge::get().declareStatic(kJavaClass, "requestShareToWX",
                                                 "(" + s + s + s + ")V", hostkit::JavaValue());
        for (const char* name : kEvents) {
            const std::string event = name;
            bus().AddEventListener(event, [this, event](hostkit::Value v) {
                // Recorded before the hook runs, so the hook already finds its own event at the
                // end of events_.
                events_.push_back(event + describe(v));
                // Runs a copy, so a hook may replace or clear onEvent while it is running.
                if (auto run = onEvent)
                    run(event);
            });
        }
        player_.setRoundALL(10);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
    }
    void TearDown() override {
        // The listeners hold this fixture's pointer while the bus is a singleton, so they must go
        // before the fixture does.
        for (const char* name : kEvents)
            bus().RemoveAllEventListener(name);
        onEvent = nullptr;
        if (scene())
            scene()->removeAllChildren();
        driver_.step();
        TableTest::TearDown();
    }

    static EventControllerDispatcher& bus() {
        return *Singleton<EventControllerDispatcher>::mSingleton;
    }
    // Each part starts with a space, so it can follow the event name directly: a map with a=1
    // gives " a=1", null adds nothing.
    static std::string describe(const hostkit::Value& v) {
        if (v.isNull())
            return "";
        if (v.type() == hostkit::Value::Type::Bool)
            return v.asBool() ? " true" : " false";
        std::string out;
        for (const auto& entry : v.asValueMap())
            out += " " + entry.first + "=" + entry.second.asString();
        return out;
    }
    hostkit::Scene* scene() const { return driver_.scene(); }

    // The room's players in the seat registry: account, nickname, seat, owner.
    void seat(const std::string& account, const std::string& nick, int seatNo, bool owner) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        cPlayer::SeatManager* seats = player_.makeSeats();
        ASSERT_NE(seats, nullptr);
        ASSERT_EQ(seats->insertPlayer(account, nick, "", seatNo, 0, owner), 1);
    }
    // One player's group of a 20012 record.
    static std::string settle(const std::string& account, const std::string& nick, int all,
                              int total, const std::string& extra = "") {
        // settle("acc2", "Bo", 5, 12) gives
        // "[^acc2=[SettlePoint=PointAll,5,PointTotal,12,NickName,Bo]^]". The extra text lands
        // inside the SettlePoint group, so it has to begin with a comma.
        return "[^" + account + "=[SettlePoint=PointAll," + std::to_string(all) + ",PointTotal," +
               std::to_string(total) + ",NickName," + nick + extra + "]^]";
    }
    // The caller owns the record, and gets it even when the text fails to parse, since EXPECT does
    // not return.
    static std::unique_ptr<sLevelManage> scores(const std::string& text) {
        auto record = std::make_unique<sLevelManage>();
        EXPECT_TRUE(record->setBuffer(text.c_str(), true)) << text;
        return record;
    }
    Levels* modeConfig() {
        return db_.getHttpUpAutoSpript("config")->getLevels("config" + std::to_string(tableSize()));
    }
    Levels* userStore() { return player_.getLevel("userdb", "userdb"); }

    std::function<void(const std::string&)> onEvent;
    std::vector<std::string> events_;
    hktest::ServiceScope services_;
    LevelManage script_;
};

} // namespace tabletest
