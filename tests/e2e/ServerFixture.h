#pragma once
// What the e2e tests against the stand-in servers share: a fixture with the frame driver, the
// scene list (a recording scene behind the login id), the configuration, the player, the pack's
// scripts and the servers, with the tear-down that leaves no link, handler or dialog behind;
// the accounts they sign in with; raw players on a game server; the table tests' hands and
// create dialog; and the pay address.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/Singleton.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "GameApplication.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "Interface/RoomEventMessage.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "hostkit/files/Settings.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"
#include "table/CardText.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace e2etest {

inline RoomLogic& logic() {
    return *RoomLogic::getSingletonPtr();
}

// An account of the stand-in servers as the tests name them: password "pw-<name>", nickname
// "Nick-<name>".
inline localserver::AccountInfo accountOf(const std::string& name, int cards, int gold) {
    localserver::AccountInfo info;
    info.account = name;
    info.password = "pw-" + name;
    info.nickname = "Nick-" + name;
    info.cards = cards;
    info.gold = gold;
    return info;
}

// A plain picture of that size as PNG bytes, as an avatar download serves it.
inline std::string pngOf(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 200);
    std::string error;
    std::vector<unsigned char> png = hostkit::encodePng(width, height, rgba.data(), &error);
    return std::string(png.begin(), png.end());
}

// --- raw players: other clients of a game server, sending what the game would ---

// Connects the raw client and signs it in as `account` (password "pw-<account>").
inline bool rawLogin(servertest::RawClient& client, int port, const std::string& account) {
    if (!client.connect(port))
        return false;
    client.account = account;
    servertest::Answer a;
    return client.send(MSG_LOGIN, account, "name," + account + ",pass,pw-" + account) &&
           client.receiveId(MSG_LOGIN_OK, a);
}

// A room without horse card, as the create request's horse fields.
const char kNoHorse[] = "SelectHorse,0,HorseSuit,4,HorsePoint,10";

// The create request's fields: rounds, the horse card, the seat count's mode (1 to 3), a head.
inline std::string roomFields(int rounds, int roomMode, const std::string& horse = kNoHorse,
                              const std::string& head = "http://127.0.0.1/c.png") {
    return "GameNumber," + std::to_string(rounds) + "," + horse + ",RoomMode," +
           std::to_string(roomMode) + ",head," + head;
}

// The signed-in raw client creates a room; `answer` holds the create answer.
inline bool rawCreate(servertest::RawClient& owner, const std::string& fields,
                      servertest::Answer& answer) {
    return owner.send(MSG_CREATE_ROOM, owner.account, fields) &&
           owner.receiveId(MSG_CREATE_ROOM_OK, answer);
}

// The signed-in raw client sits down in the room; `answer` holds the join answer.
inline bool rawJoin(servertest::RawClient& client, const std::string& room, int roomMode,
                    servertest::Answer& answer,
                    const std::string& head = "http://127.0.0.1/b.png") {
    return client.send(MSG_JOIN_ROOM, client.account,
                       "roomNumber," + room + ",roomPassword,0,head," + head + ",RoomMode," +
                           std::to_string(roomMode)) &&
           client.receiveId(MSG_JOIN_ROOM_OK, answer);
}

// --- the table ---

// Three hands that arrange as back, middle, front = cards 0-4, 5-9, 10-12 (in row order): a
// straight flush, two pairs and a high card for ann.
const char* const kAnn = "AS KS QS JS 10S 9H 9D 5C 5H 4H 3C 2C 7D";
const char* const kBob = "2D 3D 4D 5D 6D 8C 8H 8S KC KH AC QH 9C";
const char* const kBot = "2S 3S 4S 6H 7H JH QC JC 10C 10D 7C 6C 4C";

// The servers' next deck: the hands in seat order, each dealt as written.
inline std::vector<localserver::Card> deckOf(const std::vector<std::string>& hands) {
    std::vector<localserver::Card> deck;
    for (const std::string& h : hands)
        for (const POKER& c : tabletest::cards(h))
            deck.push_back(localserver::Card{c.point, c.suit});
    return deck;
}

// The table screen on the scene's table panel; null on another scene or without one.
inline GPoker::GameTableUI* tableOn(hostkit::Scene* scene) {
    auto* game = dynamic_cast<GameScene*>(scene);
    GameLayer* panel = game ? game->getGameLayer() : nullptr;
    return panel ? dynamic_cast<GPoker::GameTableUI*>(panel->childByName(GameLayer::kTableName))
                 : nullptr;
}

// The create dialog: registers the own seat of the room it made.
class CreateDialog : public RoomEventMessage {
public:
    int InGameRoom(Levels* room) override {
        number = room->getStrValue("roomNumber");
        Singleton<cPlayer>::mSingleton->insertMySeatNum(number, number, "Nick-ann",
                                                        room->getIntValue("SeatNum"), 0);
        return 1;
    }
    std::string number;
};

// --- the pay server ---

const char kPayActivity[] = "org/hostkit/cpp/AppActivity";
const char kPaySignature[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Java's "requestPay", so that a prepared order reaches the Java side.
inline void declareRequestPay() {
    ASSERT_TRUE(hostkit::JavaBridge::get().declareStatic(kPayActivity, "requestPay", kPaySignature,
                                                         hostkit::JavaValue()));
}

// The "payUrl" group of the update configuration with "wxUrl" := url; no group for null.
inline void setPayUrl(const char* url) {
    LevelManage* script = Singleton<DBConfig>::mSingleton->getHttpUpAutoSpript("config");
    script->delLevels("payUrl");
    if (url == nullptr)
        return;
    auto* group = new Levels();
    group->insert("wxUrl", url);
    ASSERT_EQ(script->insert("payUrl", group), 1);
}
inline void setPayUrl(const std::string& url) {
    setPayUrl(url.c_str());
}

// --- the screen ---

// The last visible child of that class.
template <class T>
T* visibleChild(hostkit::Node* parent) {
    T* found = nullptr;
    for (hostkit::Node* c : parent ? parent->children() : std::vector<hostkit::Node*>())
        if (auto* t = dynamic_cast<T*>(c); t != nullptr && t->isVisible())
            found = t;
    return found;
}

// Taps the node's centre and steps a frame.
inline void tap(hktest::FrameDriver& driver, hostkit::Node* node) {
    ASSERT_NE(node, nullptr);
    driver.tap(hktest::FrameDriver::centreOf(node));
    driver.step();
}

// Taps the node of that name below a parent that must be there.
inline void tapIn(hktest::FrameDriver& driver, hostkit::Node* parent, const std::string& name) {
    ASSERT_NE(parent, nullptr) << name;
    tap(driver, parent->findByName(name));
}

// --- the set-up and tear-down ---

// No handler of an earlier test, the link's last close not one the player asked for, and a
// recording scene behind the login id (`login` gets it).
inline void recordLogin(CCSceneList& scenes, roomtest::RecordingScene*& login) {
    Singleton<cAutoFun>::mSingleton->clear();
    hostkit::Settings::get().setBool("CloseSocket", false);
    scenes.setSceneMaker(CCSceneList::SceneId_Login, [&login] {
        login = hostkit::create<roomtest::RecordingScene>();
        return login;
    });
}

// The link closed (again once the servers, if any, stopped), and no handler or message box left
// for the next test.
inline void closeDown(CCConfig& config, localserver::LocalServers* servers = nullptr) {
    config.clear();
    if (servers != nullptr) {
        servers->stop();
        config.clear();
    }
    Singleton<cAutoFun>::mSingleton->clear();
    XMessagebox::destroyInstance();
    Singleton<DBConfig>::mSingleton->setDialogRoot(nullptr);
}

// The game launched as the launcher launches it, and its first frame.
inline void launchGame(hktest::FrameDriver& driver) {
    hk_application_init();
    auto* app = static_cast<GameApplication*>(hostkit::Application::instance());
    app->initGLContextAttrs();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    driver.step();
}

// --- the fixture ---

// The scene core and the link, for the tests that need no scripts or servers.
class SceneFixture : public ::testing::Test {
protected:
    void TearDown() override { closeDown(); }

    void recordLogin() { e2etest::recordLogin(scenes_, login_); }
    void closeDown() { e2etest::closeDown(config_); }
    bool atLogin() const { return login_ != nullptr && driver_.scene() == login_; }
    bool pumpUntil(const std::function<bool()>& pred) { return driver_.pumpUntil(pred); }

    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
    roomtest::RecordingScene* login_ = nullptr;
};

// The game's player and scripts, the stand-in servers once started, and the hall they lead to.
class ServerFixture : public SceneFixture {
protected:
    void TearDown() override { closeDown(); }

    // recordLogin, and the pack's scripts: the game's, and with `updateScripts` the update
    // configuration's.
    void prepare(bool updateScripts = true) {
        recordLogin();
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        if (updateScripts) {
            ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        }
    }
    void startServers(localserver::ServerOptions options = {}) {
        servers_ = std::make_unique<localserver::LocalServers>(options);
        std::string error;
        ASSERT_TRUE(servers_->start(&error)) << error;
    }
    // The pack's "Config" group as the configuration's script, which must outlive config_'s use.
    void useShippedConfig(LevelManage& script) {
        Levels* shipped = db_.getAutoSpript("Config")->getLevels("Config");
        auto* group = new Levels();
        ASSERT_TRUE(shipped->copy_Level(group));
        script.insert("Config", group);
        ASSERT_EQ(config_.setConfig(&script), 1);
    }
    // A recording scene behind the game id (`made` gets it), switched to and started, with the
    // room answers registered as the hall's entry does.
    void enterRecordingGameScene(roomtest::RecordingScene** made = nullptr) {
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [made] {
            auto* scene = hostkit::create<roomtest::RecordingScene>();
            if (made != nullptr)
                *made = scene;
            return scene;
        });
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step();
        logic().initHallMessage();
    }
    // What the hall's login leaves in the player model.
    void takeAnnsLogin() {
        player_.setAccount("ann");
        player_.setPid("Nick-ann");
        player_.setPassword("pw-ann");
    }
    // prepare, the shipped configuration, Java's "requestPay" and the pay server's address: what
    // a purchase goes through.
    void preparePurchases(LevelManage& script, const std::string& payUrl) {
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NO_FATAL_FAILURE(useShippedConfig(script));
        ASSERT_NO_FATAL_FAILURE(declareRequestPay());
        ASSERT_NO_FATAL_FAILURE(setPayUrl(payUrl));
    }
    void addAccounts(std::initializer_list<const char*> names, int cards, int gold) {
        for (const char* name : names)
            servers_->addAccount(accountOf(name, cards, gold));
    }
    // The servers stopped too.
    void closeDown() { e2etest::closeDown(config_, servers_.get()); }

    // Ann signed in on the login server with the game-server table, as the login chain leaves
    // her.
    void logInWithServerTable() {
        std::string token;
        ASSERT_TRUE(
            lobbytest::logInAnn(driver_, scenes_, config_, player_, servers_->loginPort(), &token));
        ASSERT_TRUE(lobbytest::takeServerTable(driver_, config_, token));
    }
    // Connects the game to a game server as the lobby does, whose record (address and port)
    // becomes the current game-server record; the record, or null with a failure.
    Levels* connectTo(int server) {
        auto* record = new Levels();
        record->insert("IPv4", "127.0.0.1");
        record->insert("PORT", servers_->gamePort(server));
        config_.setRequestedClose(true);
        if (config_.CilentOL("127.0.0.1", servers_->gamePort(server)) == nullptr) {
            delete record;
            ADD_FAILURE() << "no connection to game server " << server;
            return nullptr;
        }
        config_.setCurrentGameSrv(record);
        return record;
    }
    // A raw player signed in on a game server.
    bool rawLogin(servertest::RawClient& client, const std::string& account, int server) {
        return e2etest::rawLogin(client, servers_->gamePort(server), account);
    }

    // Switches to the game scene and lets it enter and start.
    GameScene* enterGameScene() {
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step(2);
        return game();
    }
    // The game scene with the hall and its home panel open.
    void enterHall() {
        enterGameScene();
        ASSERT_NE(home(), nullptr);
    }
    GameScene* game() const { return dynamic_cast<GameScene*>(driver_.scene()); }
    HallLayer* hall() const { return game() ? game()->getHallLayer() : nullptr; }
    UserInfoLayer* home() const { return hall() ? hall()->getHomePanel() : nullptr; }
    // The home panel once the hall holds one.
    hostkit::Node* homePanel() const {
        return hall() ? hall()->childByTag(HallLayer::kHomePanelTag) : nullptr;
    }
    template <class T>
    static T* visibleChild(hostkit::Node* parent) {
        return e2etest::visibleChild<T>(parent);
    }
    // The six digits a keypad dialog shows, "_" for each empty place.
    static std::string digitsShown(hostkit::Node* dialog) {
        std::string shown;
        for (int n = 1; n <= 6; ++n) {
            auto* t = dynamic_cast<hostkit::AtlasText*>(
                dialog->findByName("fanghao" + std::to_string(n)));
            shown += t && !t->text().empty() ? t->text() : "_";
        }
        return shown;
    }
    // The text of the boxed toast on the node, "<none>" without one.
    static std::string toastOn(hostkit::Node* node) {
        hostkit::Node* tip = node ? node->childByName("Tag_TipLayout") : nullptr;
        if (tip == nullptr)
            return "<none>";
        for (hostkit::Node* c : tip->children())
            if (auto* t = dynamic_cast<hostkit::Text*>(c))
                return t->text();
        return "<empty>";
    }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }
    std::string promptText() const {
        auto* p = dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByTag(GamePromptLayer::kPromptTag));
        return p && p->getContentText() ? p->getContentText()->text() : "<none>";
    }
    bool loadingShown() const {
        return driver_.scene()->childByTag(LoadingLayer::kLoadingTag) != nullptr;
    }
    void tap(hostkit::Node* node) { e2etest::tap(driver_, node); }
    // Taps the node of that name inside `within`.
    void tap(hostkit::Node* within, const std::string& name) {
        hostkit::Node* node = within ? within->findByName(name) : nullptr;
        ASSERT_NE(node, nullptr) << name;
        driver_.tap(hktest::FrameDriver::centreOf(node));
        driver_.step();
    }

    void tapIn(hostkit::Node* parent, const std::string& name) {
        e2etest::tapIn(driver_, parent, name);
    }

    cPlayer player_;
    DBConfig db_;
    std::unique_ptr<localserver::LocalServers> servers_;
};

} // namespace e2etest
