/*
 * Tests the packet pump that scenes run every frame: it takes one packet from the queue in
 * CCConfig, calls the handler that cAutoFun holds for its id, and passes the result to the scene's
 * InAnalogMessage. FrameDriver runs the frames, and CCSceneList builds and switches scenes through
 * makers set by the fixture. The handler registry, settings, dialog root and message box are
 * shared by the whole process, so the fixture resets them around each test. Other tests cover lost
 * connections, heartbeats and the message box that a scene builds on entry and loses on exit.
 */
#include "Basic/EncryptKeys.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"
#include "GUI/XMessagebox.h"
#include "TypeScene/TypeScene.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/LayoutLoader.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using hostkit::Director;

DBConfig& db() {
    return *Singleton<DBConfig>::mSingleton;
}

// A scene that records the results its pump hands it and can register handlers on entry. Like
// the game's scenes it makes itself the dialog root node before the base's start.
class RecordingScene : public VX::VXScene {
public:
    // Gets one entry for each packet the pump takes, in the order taken.
    std::vector<int> results;
    // Runs after the base's onEnter. By then the old scene's exit has emptied the registry, so
    // handlers added here stay.
    std::function<void()> whenEntered;

    bool Start() override {
        // The base start hangs the message box under the dialog root, so the root has to be set
        // before it runs.
        db().setDialogRoot(this);
        return VX::VXScene::Start();
    }
    void onEnter() override {
        VX::VXScene::onEnter();
        if (whenEntered)
            whenEntered();
    }
    bool InAnalogMessage(int result) override {
        results.push_back(result);
        return true;
    }
};

// A received packet as the logic thread hands it over: only its id matters to the pump.
sMap* packet(int id) {
    sMap* p = new sMap();
    p->setMessageId(id);
    return p;
}

// A received header-only packet: name, then id and body type little-endian, no body.
sMap* headerOnly(int id, int bodyType) {
    // The trailing parentheses fill the buffer with zeros, so the name field is blank.
    char* payload = new char[packet::kPayloadHeader]();
    for (int i = 0; i < 4; ++i) {
        // Byte i takes the bits from 8 * i upwards: an id of 258 is stored as 2, 1, 0, 0.
        payload[packet::kPayloadIdOffset + i] = static_cast<char>((id >> (8 * i)) & 0xff);
        payload[packet::kPayloadTypeOffset + i] = static_cast<char>((bodyType >> (8 * i)) & 0xff);
    }
    sMap* p = new sMap();
    p->fastSet(-1, payload, packet::kPayloadHeader, false, packet::kPayloadHeader,
               keys::packetKey());
    p->setMessageId(id);
    return p;
}

// A child that tells whether the engine's end-of-entry step reached its scene.
class EntryMarker : public hostkit::Node {
public:
    // The marker is added as a child because the scene has to pass the end-of-entry step on to its
    // children. If the scene skips that step, the flag stays false.
    bool finished = false;
    void onEnterTransitionDidFinish() override {
        finished = true;
        hostkit::Node::onEnterTransitionDidFinish();
    }
};

// The TypeScene layer of a holder scene, made the dialog root like the older room scene does.
class RootedTypeScene : public TypeScene {
public:
    bool Start() override {
        db().setDialogRoot(this);
        return TypeScene::Start();
    }
};

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        handlers().clear();
        config_.setRequestedClose(false);
        // Cleared because settings are shared, and a lost connection in an earlier test can leave
        // it set.
        hostkit::Settings::get().setBool("CloseSocket", false);
        // The makers also store a pointer to the scene they build, so login_ and game_ always mean
        // the latest one made.
        scenes_.setSceneMaker(CCSceneList::SceneId_Login, [this] {
            login_ = hostkit::create<RecordingScene>();
            return login_;
        });
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [this] {
            game_ = hostkit::create<RecordingScene>();
            // The function is copied when the scene is made, so a test has to set gameEntry_
            // before it switches to the game scene.
            game_->whenEntered = gameEntry_;
            return game_;
        });
    }
    void TearDown() override {
        handlers().clear();
        XMessagebox::destroyInstance();
        // Without this the next test could find a root that points to a scene of this one.
        db().setDialogRoot(nullptr);
    }

    static cAutoFun& handlers() { return *Singleton<cAutoFun>::mSingleton; }
    // Switches to the scene of the id and runs the frame that enters it.
    void enter(int id) {
        // With false the switch goes straight to the scene; true would go through the loading
        // scene first. The new scene is entered only when the following frame runs.
        scenes_.witchScene(id, false);
        driver_.step();
    }

    // Declared first, so it is built before the scene list and the config and destroyed after
    // them.
    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
    // These plain pointers do not keep a scene alive. A test that reads from a scene after
    // switching away needs its own RefPtr.
    RecordingScene* login_ = nullptr;
    RecordingScene* game_ = nullptr;
    std::function<void()> gameEntry_;
};

TEST_F(PumpTest, OnePacketPerFrameOldestFirst) {
    enter(CCSceneList::SceneId_Game);
    ASSERT_EQ(driver_.scene(), game_);
    EXPECT_EQ(game_->tag(), CCSceneList::kGameSceneTag);
    std::vector<int> order;
    handlers().insert(10, [&](sMap*) {
        order.push_back(10);
        return 1;
    });
    handlers().insert(11, [&](sMap*) {
        order.push_back(11);
        return 1;
    });
    config_.insertContainer(packet(10));
    config_.insertContainer(packet(11));
    driver_.step();
    // Two packets are waiting, but one frame takes only the first.
    EXPECT_EQ(order, (std::vector<int>{10}));
    driver_.step();
    EXPECT_EQ(order, (std::vector<int>{10, 11}));
    driver_.step();
    // A frame with an empty queue calls no handler.
    EXPECT_EQ(order.size(), 2u);
}

// Every packet is freed whatever its handler did (LeakSanitizer checks).
TEST_F(PumpTest, HandlerResultsReachTheSceneAndEveryPacketIsFreed) {
    enter(CCSceneList::SceneId_Game);
    handlers().insert(1, [](sMap*) { return 0; });
    handlers().insert(2, [](sMap*) { return 1; });
    handlers().insert(3, [](sMap*) { return -1; });
    handlers().insert(4, [](sMap*) -> int { throw std::runtime_error("broken body"); });
    for (int id : {1, 2, 3, 4, 5})
        config_.insertContainer(packet(id));
    // Five packets need five frames.
    driver_.step(5);
    // Ids 1 to 3 pass on what their handlers return. The handler of 4 throws and id 5 has none,
    // and both cases reach the scene as 0.
    EXPECT_EQ(game_->results, (std::vector<int>{0, 1, -1, 0, 0}));
    EXPECT_EQ(driver_.scene(), game_) << "the base pump ignores -1";
}

TEST_F(PumpTest, SceneChangeErasesHandlersButNotThoseOfTheNewScenesEntry) {
    enter(CCSceneList::SceneId_Login);
    ASSERT_EQ(driver_.scene(), login_);
    int oldCalls = 0;
    handlers().insert(5, [&](sMap*) { return ++oldCalls; });
    // Handler 5 belongs to the old scene and has to go with it; handler 7 is added during the new
    // scene's entry and has to survive the same switch.
    gameEntry_ = [] { handlers().insert(7, [](sMap*) { return 1; }); };

    // Cached: the login scene's box layout and one more.
    ASSERT_NE(hostkit::LayoutLoader::load("Home04.csb"), nullptr);
    ASSERT_EQ(hostkit::LayoutLoader::cachedCount(), 2u);
    enter(CCSceneList::SceneId_Game);
    ASSERT_EQ(driver_.scene(), game_);
    EXPECT_EQ(hostkit::LayoutLoader::cachedCount(), 1u)
        << "the exit purges the layout cache; the new scene's box loads its layout again";
    EXPECT_FALSE(handlers().has(5));
    EXPECT_TRUE(handlers().has(7));
    // Packet 5 now finds no handler and gives 0, and packet 7 gives 1.
    config_.insertContainer(packet(5));
    config_.insertContainer(packet(7));
    driver_.step(2);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(game_->results, (std::vector<int>{0, 1}));
}

// A handler may switch the scene from inside the pump: the switch takes effect at the frame's
// end, the packet is still freed, and the old scene's exit drops the handler.
TEST_F(PumpTest, AHandlerMaySwitchTheSceneWhileThePumpRuns) {
    enter(CCSceneList::SceneId_Game);
    // Keeps the game scene alive after the switch, so that its results can still be read.
    hostkit::RefPtr<RecordingScene> old(game_);
    handlers().insert(8, [this](sMap*) {
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        return 1;
    });
    config_.insertContainer(packet(8));
    // The second packet stays queued during the switch and is taken by the login scene.
    config_.insertContainer(packet(8));
    driver_.step();
    EXPECT_EQ(old->results, (std::vector<int>{1}));
    EXPECT_EQ(driver_.scene(), login_);
    EXPECT_FALSE(handlers().has(8));
    driver_.step();
    EXPECT_EQ(login_->results, (std::vector<int>{0})) << "the second packet finds no handler";
}

TEST_F(PumpTest, LostConnectionReactions) {
    struct Case {
        bool record;
        bool silent;
        bool closeSocket;    // the settings key afterwards
        bool silentAfter;    // the silent-close flag afterwards
        bool requestedClose; // afterwards
        bool pingSuspended;
        bool toLogin;
    };
    // Without a game server record the scene asks for the close and goes to login. With one it
    // stays and only suspends the ping. "CloseSocket" is set only when there is no record and the
    // close was not silent, and the silent flag is used up only when there is no record.
    const Case cases[] = {
        {false, false, true, false, true, false, true},
        {false, true, false, false, true, false, true},
        {true, false, false, false, false, true, false},
        {true, true, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << ", silent " << c.silent);
        // All cases share one fixture, so whatever the previous case may have changed is put back
        // first.
        handlers().clear();
        hostkit::Settings::get().setBool("CloseSocket", false);
        config_.setRequestedClose(false);
        config_.setPingSuspended(false);
        config_.setCurrentGameSrv(c.record ? new Levels() : nullptr);
        config_.setSilentClose(c.silent);
        enter(CCSceneList::SceneId_Game);
        RecordingScene* game = game_;
        int calls = 0;
        handlers().insert(9, [&](sMap*) { return ++calls; });
        // Queued before the connection is reported lost, so packet and loss are both waiting in
        // the same frame. The loss has to be dealt with first.
        config_.insertContainer(packet(9));

        config_.setDisconnected(true);
        driver_.step();
        EXPECT_FALSE(config_.isDisconnected());
        EXPECT_EQ(calls, 0) << "no packet is taken in the reacting frame";
        EXPECT_EQ(hostkit::Settings::get().getBool("CloseSocket"), c.closeSocket);
        EXPECT_EQ(config_.isSilentClose(), c.silentAfter);
        EXPECT_EQ(config_.isRequestedClose(), c.requestedClose);
        EXPECT_EQ(config_.isPingSuspended(), c.pingSuspended);
        // login_ is read after the frame has run, when the maker has already replaced it with the
        // new scene.
        EXPECT_EQ(driver_.scene(), c.toLogin ? static_cast<hostkit::Scene*>(login_) : game);
        if (!c.toLogin) {
            driver_.step();
            EXPECT_EQ(calls, 1) << "the packet waits for the next frame";
        }
        driver_.step();
    }
    config_.setCurrentGameSrv(nullptr);
}

TEST_F(PumpTest, FirstSwitchRunsLaterOnesReplaceUnknownIdsChangeNothing) {
    EXPECT_TRUE(scenes_.isFirstSwitch());
    // No maker is set for 2 and 0, so these calls must not use up the first switch.
    scenes_.witchScene(2, false);
    scenes_.witchScene(0, false);
    EXPECT_TRUE(scenes_.isFirstSwitch()) << "ids without a scene change nothing";
    enter(CCSceneList::SceneId_Login);
    EXPECT_FALSE(scenes_.isFirstSwitch());
    EXPECT_EQ(driver_.scene(), login_);
    enter(CCSceneList::SceneId_Game);
    EXPECT_EQ(driver_.scene(), game_);
    // An unknown id leaves the running scene in place.
    enter(99);
    EXPECT_EQ(driver_.scene(), game_);

    scenes_.witchScene(CCSceneList::SceneId_Login, true);
    EXPECT_EQ(scenes_.getSceneId(), CCSceneList::SceneId_Login) << "kept for the loading scene";
    driver_.step();
    EXPECT_NE(driver_.scene(), game_) << "the loading scene";
    EXPECT_NE(driver_.scene(), login_);
    // The loading scene waits before it moves on; 0.6 is long enough, and the next frame enters
    // the stored scene.
    driver_.advance(0.6);
    driver_.step();
    EXPECT_EQ(driver_.scene(), login_) << "then the stored scene";
}

TEST_F(PumpTest, HeartbeatEchoAddsATokenForAHeaderOnlyPacket) {
    enter(CCSceneList::SceneId_Game);
    // Registers the handler for the heartbeat echo. It has to follow the entry, because a scene
    // change empties the registry.
    game_->listenHeat();
    config_.insertContainer(headerOnly(MSG_HEARTBEAT_ECHO, 0));
    // Body type 1 announces a body that the packet does not have, so it gives -1 and adds no
    // token.
    config_.insertContainer(headerOnly(MSG_HEARTBEAT_ECHO, 1));
    driver_.step(2);
    EXPECT_EQ(game_->results, (std::vector<int>{1, -1}));
    EXPECT_EQ(config_.heartbeatTokenCount(), 1u);
}

TEST_F(PumpTest, CallSceneGivesTheLinkUpAndGoesToLogin) {
    enter(CCSceneList::SceneId_Game);
    // The close request is set at once, while the login scene comes only with the next frame.
    config_.CallScene();
    EXPECT_TRUE(config_.isRequestedClose());
    driver_.step();
    EXPECT_EQ(driver_.scene(), login_);
}

TEST_F(PumpTest, HeartbeatCheckCountsDownThenNeedsATokenOrGoesToLogin) {
    enter(CCSceneList::SceneId_Game);
    config_.setRequestedClose(false);
    // Each call lowers the countdown by one, so 119 calls take it from 120 to 1 without needing a
    // token.
    for (int i = 0; i < 119; ++i)
        game_->checkHearteatFeedBack(0);
    EXPECT_EQ(game_->heartbeatCountdown(), 1);
    config_.addHeartbeatToken();
    // Call 120 reaches zero, uses up the one token and restarts the countdown at 40, not at 120.
    game_->checkHearteatFeedBack(0);
    EXPECT_EQ(game_->heartbeatCountdown(), 40);
    EXPECT_EQ(config_.heartbeatTokenCount(), 0u);

    // 39 more calls bring it from 40 to 1, so nothing may have happened yet.
    for (int i = 0; i < 39; ++i)
        game_->checkHearteatFeedBack(0);
    EXPECT_FALSE(config_.isRequestedClose());
    // Set only to show that the failing check clears it as well.
    config_.setDisconnected(true);
    // The countdown reaches zero with no token left, so the check asks for the close and switches
    // to login.
    game_->checkHearteatFeedBack(0);
    EXPECT_FALSE(config_.isDisconnected());
    EXPECT_TRUE(config_.isRequestedClose());
    driver_.step();
    EXPECT_EQ(driver_.scene(), login_);
}

TEST_F(PumpTest, TypeScenePumpHandlesPacketsAndGoesToLoginOnLoss) {
    hostkit::Scene* holder = TypeScene::createScene();
    ASSERT_NE(holder, nullptr);
    // The holder is a plain scene with the TypeScene layer as its only child; the pump belongs to
    // the layer.
    ASSERT_EQ(holder->childCount(), 1u);
    Director::get().runFirstScene(holder);
    driver_.step();
    int calls = 0;
    handlers().insert(3, [&](sMap*) { return ++calls; });
    config_.insertContainer(packet(3));
    driver_.step();
    EXPECT_EQ(calls, 1);

    config_.setDisconnected(true);
    driver_.step();
    EXPECT_FALSE(config_.isDisconnected());
    // The flag is cleared in the frame that reacts to the loss; the login scene is checked one
    // frame later.
    driver_.step();
    EXPECT_EQ(driver_.scene(), login_);
    EXPECT_FALSE(handlers().has(3)) << "its exit empties the registry";
}

// The internal-fault boxes shown so far that name this source file.
std::vector<std::string> faultsFrom(const std::string& file) {
    std::vector<std::string> found;
    for (const hostkit::MessageBoxRecord& box : hostkit::messageBoxes()) {
        // A fault box has no title, and its text starts with "LINE = " and contains the source
        // file name. Calling rfind with position 0 matches only at the very start of the text.
        if (box.title.empty() && box.text.rfind("LINE = ", 0) == 0 &&
            box.text.find(file) != std::string::npos)
            found.push_back(box.text);
    }
    return found;
}

TEST_F(PumpTest, EntryBuildsTheMessageBoxUnderTheDialogRootAndExitDestroysIt) {
    // The marker is created here but added in the scene's onEnter, because game_ is only known
    // once the maker has run. At that point it is still early enough to get the end-of-entry step.
    auto* marker = hostkit::create<EntryMarker>();
    gameEntry_ = [this, marker] { game_->add(marker); };
    enter(CCSceneList::SceneId_Game);
    // The game scene is entered again further down, and the old function would add the same marker
    // a second time.
    gameEntry_ = nullptr;
    ASSERT_EQ(driver_.scene(), game_);
    XMessagebox* box = XMessagebox::peekInstance();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getRoot(), nullptr);
    EXPECT_EQ(box->getRoot()->parent(), game_);
    // The box is built on entry but stays hidden until it is needed.
    EXPECT_FALSE(box->getRoot()->isVisible());
    EXPECT_TRUE(marker->finished) << "the engine's end of entry follows a good start";
    EXPECT_TRUE(driver_.messageBoxes().empty());

    // A scene that builds no box of its own: after the switch none is left.
    scenes_.setSceneMaker(CCSceneList::SceneId_Game3,
                          [] { return hostkit::create<hostkit::Scene>(); });
    // This plain scene builds no box and sets no root, so the checks below show what the old
    // scene's exit cleaned up.
    enter(CCSceneList::SceneId_Game3);
    EXPECT_EQ(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(db().getDialogRoot(), nullptr) << "the old scene's root is not left behind";

    // Back to a pumping scene: a new box under the new scene.
    enter(CCSceneList::SceneId_Login);
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot()->parent(), login_);
    enter(CCSceneList::SceneId_Game);
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot()->parent(), game_);
    EXPECT_TRUE(driver_.messageBoxes().empty());
}

TEST_F(PumpTest, WithoutTheDialogLayoutTheStartFailsButThePumpRuns) {
    // A resource folder without "DialogLayer.csb".
    hostkit::Files::get().setResourceRoot(driver_.folder().file(""));
    // The search paths are emptied too, or the lookup could still find the layout in one of them.
    hostkit::Files::get().setSearchPaths({});
    auto* marker = hostkit::create<EntryMarker>();
    gameEntry_ = [this, marker] { game_->add(marker); };
    enter(CCSceneList::SceneId_Game);
    ASSERT_EQ(driver_.scene(), game_);
    EXPECT_EQ(faultsFrom("VXScene.cpp").size(), 1u) << "the scene's own untitled box";
    EXPECT_FALSE(marker->finished) << "the engine's end of entry is skipped";
    // The box object exists even though its layout failed to load, so code that uses it has to
    // expect a null root.
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot(), nullptr);

    int calls = 0;
    handlers().insert(6, [&](sMap*) { return ++calls; });
    config_.insertContainer(packet(6));
    driver_.step();
    EXPECT_EQ(calls, 1) << "the pump was scheduled before the box failed";
}

TEST_F(PumpTest, TypeSceneBuildsTheBoxAndItsExitDestroysIt) {
    RootedTypeScene* layer = nullptr;
    // The maker writes to the local variable by reference, so it must not run after this test has
    // ended.
    scenes_.setSceneMaker(CCSceneList::SceneId_Game3, [&layer] {
        hostkit::Scene* holder = hostkit::create<hostkit::Scene>();
        layer = hostkit::create<RootedTypeScene>();
        holder->add(layer);
        return holder;
    });
    enter(CCSceneList::SceneId_Game3);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    ASSERT_NE(XMessagebox::peekInstance()->getRoot(), nullptr);
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot()->parent(), layer);
    EXPECT_TRUE(driver_.messageBoxes().empty());

    // Next a layer that sets no dialog root: the old one went with the exit, so it has none.
    scenes_.setSceneMaker(CCSceneList::SceneId_Game3, [] {
        // The same id gets a new maker, so entering it again builds a different scene and the old
        // one exits.
        hostkit::Scene* holder = hostkit::create<hostkit::Scene>();
        holder->add(hostkit::create<TypeScene>());
        return holder;
    });
    enter(CCSceneList::SceneId_Game3);
    EXPECT_EQ(faultsFrom("TypeScene.cpp").size(), 1u) << "its start shows the untitled box";
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot(), nullptr) << "the old box went with the exit";
}

} // namespace
