// The reconnect overlay on a running scene: one per parent, the 0.5 s fade before it goes, a
// removal with nothing to remove, the success flag from the bus, and the timed endings.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Director.h"
#include "lobby/LobbyScene.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "table/TableFixture.h"

#include <gtest/gtest.h>

namespace {

class ReconnectLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { scene_ = lobbytest::startScene(driver_); }
    // Counts by type among the direct children, so a second overlay would be noticed even under
    // another name.
    size_t overlays() const {
        size_t n = 0;
        for (hostkit::Node* child : scene_->children())
            n += dynamic_cast<ReconnectLoading*>(child) != nullptr;
        return n;
    }

    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
    tabletest::RecordingConfig config_;
};

TEST_F(ReconnectLoadingTest, OneOverlayPerParentThatFadesOutBeforeItGoes) {
    ReconnectLoading* overlay = ReconnectLoading::create(scene_);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->getPanel(), nullptr);
    EXPECT_EQ(scene_->childByName(ReconnectLoading::kName), overlay);
    EXPECT_EQ(overlay->localZ(), ReconnectLoading::kZOrder);
    ReconnectLoading* second = ReconnectLoading::create(scene_);
    EXPECT_NE(second, nullptr);
    // The second overlay is returned but has no parent to hold it, so it is not used after the
    // next frame.
    EXPECT_EQ(second->parent(), nullptr) << "not attached";
    driver_.step();
    EXPECT_EQ(overlays(), 1u);

    // The call returns at once while the overlay stays on the scene to fade; code that looks it up
    // by name still finds it for 0.5 s.
    EXPECT_EQ(ReconnectLoading::remove(scene_), 1);
    driver_.advance(0.25);
    EXPECT_EQ(scene_->childByName(ReconnectLoading::kName), overlay) << "still fading";
    EXPECT_LT(overlay->getPanel()->opacity(), 255);
    driver_.advance(0.25);
    EXPECT_EQ(scene_->childByName(ReconnectLoading::kName), nullptr);

    // The result tells only whether a parent was given, 1 for a scene and 0 for null, not whether
    // an overlay was found.
    EXPECT_EQ(ReconnectLoading::remove(scene_), 1) << "nothing to remove";
    EXPECT_EQ(ReconnectLoading::remove(nullptr), 0);
}

TEST_F(ReconnectLoadingTest, TheSuccessFlagFollowsTheBus) {
    ReconnectLoading* overlay = ReconnectLoading::create(scene_);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isReconnectSuccess());
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    bus.TriggerEvent("RECONNECT_SUCCESS_EVENT", hostkit::Value(true));
    EXPECT_TRUE(overlay->isReconnectSuccess());
    // The flag takes the value of the latest event, so a later false clears an earlier success.
    bus.TriggerEvent("RECONNECT_SUCCESS_EVENT", hostkit::Value(false));
    EXPECT_FALSE(overlay->isReconnectSuccess());
}

// Given up after its time: the room and the link forgotten, the login scene told why.
TEST_F(ReconnectLoadingTest, AutoRemoveGivesTheRoadUp) {
    CCSceneList scenes;
    bool atLogin = false;
    // The maker runs when the login scene is built, so atLogin marks the moment of the switch.
    scenes.setSceneMaker(CCSceneList::SceneId_Login, [&] {
        atLogin = true;
        return hostkit::create<hostkit::Scene>();
    });
    RoomLogic& logic = *RoomLogic::getSingletonPtr();
    // The connection, mode and server are set to something first, so that the checks at the end
    // can see them cleared.
    logic.SetGameSrvConnect(true);
    logic.setGameMode(3);
    auto* server = new Levels();
    server->insert("IPv4", "127.0.0.1");
    config_.setCurrentGameSrv(server);
    ReconnectLoading* overlay = ReconnectLoading::create(scene_);
    ASSERT_NE(overlay, nullptr);
    overlay->autoRemove(3.0f);
    // Stops just short of the 3 s; the next 0.2 s brings the total to 3.1 s and passes it.
    driver_.advance(2.9);
    EXPECT_FALSE(atLogin);
    driver_.advance(0.2);
    EXPECT_TRUE(atLogin);
    EXPECT_FALSE(logic.GetGameSrvConnect());
    EXPECT_EQ(logic.getGameMode(), -1);
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_TRUE(config_.isRequestedClose());
    EXPECT_TRUE(config_.isReconnectFailed());
}

// One more try after the time: without a game server the hall is asked for the room's server
// (1300); after the time again the road is given up unless the room was reached.
TEST_F(ReconnectLoadingTest, ReconnectFailedAndRepeatTriesOnceMore) {
    DBConfig db;
    ASSERT_TRUE(db.LoadAutoSpript("Script/DBConfigAuto.txt"));
    cPlayer player;
    player.setAccount("ann");
    RoomLogic& logic = *RoomLogic::getSingletonPtr();
    logic.setRequestedRoomNumber("201234");
    CCSceneList scenes;
    bool atLogin = false;
    scenes.setSceneMaker(CCSceneList::SceneId_Login, [&] {
        atLogin = true;
        return hostkit::create<hostkit::Scene>();
    });
    // The reached case has to come first: the other one switches to the login scene, and atLogin
    // is not reset between the passes.
    for (bool reached : {true, false}) {
        SCOPED_TRACE(reached);
        // Drops the request of the previous pass, so that exactly one is expected again.
        config_.sent.clear();
        logic.setCurSelMode(3);
        ReconnectLoading* overlay = ReconnectLoading::create(scene_);
        ASSERT_NE(overlay, nullptr);
        overlay->reconnectFailedAndRepeat(2.0f);
        driver_.advance(1.9);
        EXPECT_TRUE(config_.sent.empty());
        // 1.9 s + 0.2 s passes the 2 s wait, which sends the single request and begins a second
        // wait of the same length.
        driver_.advance(0.2);
        ASSERT_EQ(config_.sent.size(), 1u);
        EXPECT_EQ(config_.sent[0].id, 1300);
        EXPECT_EQ(config_.sent[0].name, "ann");
        ASSERT_NE(config_.sent[0].record, nullptr);
        // No game server is current: the requested room is not the held one, so none is asked.
        EXPECT_EQ(config_.sent[0].record->getStrValue("Room"), "-1");
        EXPECT_EQ(config_.sent[0].record->getStrValue("GameType"), "G13_Corvell_1")
            << "the chosen mode went with the held room";
        // The success arrives during the second wait, so when that runs out the overlay sees the
        // flag and does not give up.
        if (reached)
            Singleton<EventControllerDispatcher>::mSingleton->TriggerEvent(
                "RECONNECT_SUCCESS_EVENT", hostkit::Value(true));
        // In the pass that gives up, the overlay is taken off the scene; this reference keeps it
        // alive for the parent check below.
        hostkit::RefPtr<ReconnectLoading> keep(overlay);
        driver_.advance(2.1);
        EXPECT_EQ(atLogin, !reached);
        EXPECT_EQ(overlay->parent() == nullptr, !reached) << "taken off before the switch";
        // After a success the overlay is still attached, and a parent holds only one, so it must
        // go before the next pass can attach its own.
        if (reached)
            overlay->removeFromParent();
    }
    // This path also ends at the login scene but leaves the failure flag unset, unlike autoRemove
    // in the test above.
    EXPECT_FALSE(config_.isReconnectFailed()) << "only autoRemove tells the login scene";
}

} // namespace
