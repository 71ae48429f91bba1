// The login road against the stand-in login server, walked the way a player does: the login
// scene's first entry (update check, notices, account panel), the login button, the chain to the
// game scene for a returning and a first-time account (with the nickname panel), refusals, a
// login server that cannot be reached or goes away mid-chain, and the 10 s waits.

#include "LoginFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/WXLogin.h"
#include "Scene/GameScene.h"
#include "Scene/NoticeLayer.h"
#include "Scene/UpdateLayer.h"
#include "hostkit/base/Clock.h"
#include "hostkit/scene/Label.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "support/LoopbackPeer.h"

#include <chrono>
#include <sys/stat.h>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;
using localserver::Packet;
using logintest::LoginFixture;

// Java's report of the network state.
void GetInfoAPI_setNet(int state) {
    Java_org_hostkit_cpp_CommonNative_setNetworkState(nullptr, nullptr, state);
}

class LoginE2E : public LoginFixture {
protected:
    // Taps login and waits for the game scene; the request names and bodies are checked by the
    // callers.
    void loginToGameScene() {
        tapLogin();
        ASSERT_TRUE(pumpUntil([this] { return atGameScene(); }));
    }
    // The typed-account path: "freeID" names no account.
    void typeAccount(const std::string& account, const std::string& password) {
        setTestAccount("0");
        auto* holder = panel()->findByName("Image_96");
        auto* field = dynamic_cast<hostkit::TextField*>(holder->childByName("TextField_1"));
        ASSERT_NE(field, nullptr);
        field->setText(account);
        holder = panel()->findByName("Image_97");
        field = dynamic_cast<hostkit::TextField*>(holder->childByName("TextField_1"));
        ASSERT_NE(field, nullptr);
        field->setText(password);
    }
    hostkit::TextField* nicknameField() const {
        return dynamic_cast<hostkit::TextField*>(panel()->findByName("nameStr"));
    }
    void replyWith(int hooked, int reply) {
        Hook hook;
        hook.action = HookAction::Replace;
        hook.replies = {Packet{"L", reply, 0, ""}};
        servers_->setHook(kLoginServer, hooked, hook);
    }
    void withhold(int id) {
        Hook hook;
        hook.action = HookAction::Withhold;
        servers_->setHook(kLoginServer, id, hook);
    }
    // The login scene after a failure: a new scene, without update panel or notices.
    void expectFreshLoginScene(hostkit::Scene* before) {
        ASSERT_NE(loginScene(), nullptr);
        EXPECT_NE(driver_.scene(), before);
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(loginScene()->getUpdatePanel(), nullptr);
        EXPECT_EQ(loginScene()->getUpdateChecker(), nullptr);
        EXPECT_EQ(noticePanel(), nullptr);
        EXPECT_FALSE(loginScene()->isPumping());
    }
    // The "NO_24" prompt of the account panel, with "SN:" and the account when one is known.
    void expectLostConnectionPrompt(const std::string& account) {
        hostkit::Node* prompt = namedChild(LoginAccountLayer::kClosePrompt);
        ASSERT_NE(prompt, nullptr);
        auto* layer = dynamic_cast<GamePromptLayer*>(prompt);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPromptType(), LoginAccountLayer::kNamedPromptType);
        EXPECT_EQ(layer->getContentText()->text(), text("NO_24"));
        hostkit::Label* label = nullptr;
        for (hostkit::Node* child : prompt->children())
            if (auto* l = dynamic_cast<hostkit::Label*>(child))
                label = l;
        if (account.empty()) {
            EXPECT_EQ(label, nullptr);
        } else {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "SN:" + account);
            EXPECT_EQ(label->localZ(), 99);
            EXPECT_EQ(label->position(), hostkit::Point(555, 300));
        }
        hostkit::Settings::get().reload();
        EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket")) << "shown once";
    }
};

// The main road of a returning player: update check, notices and account panel, then 1000,
// 1002 with the user table, 1003 named by the answer, 1004 and the game scene.
TEST_F(LoginE2E, AReturningTestAccountReachesTheGameScene) {
    addAccount("test01", "123456", "Ann");
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    ASSERT_NE(loginScene(), nullptr);
    ASSERT_NE(loginScene()->getUpdatePanel(), nullptr);
    EXPECT_TRUE(loginScene()->getUpdatePanel()->isVisible()) << "while the check runs";
    EXPECT_EQ(panel(), nullptr);
    ASSERT_TRUE(hktest::stepUntil(driver_, [this] { return panel() != nullptr; }));
    EXPECT_EQ(update_.requestCount("/Server.ini"), 1u) << "the first entry checks for updates";
    EXPECT_FALSE(loginScene()->getUpdatePanel()->isVisible());
    ASSERT_NE(noticePanel(), nullptr);
    EXPECT_EQ(noticePanel()->localZ(), 100);
    // The notice closes with its button and asks for a stored login, of which there is none.
    ASSERT_TRUE(driver_.tapNode("queding"));
    driver_.step();
    EXPECT_EQ(noticePanel(), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(loginScene()->isPumping()) << "no pump before a connection";
    EXPECT_EQ(config_.getLoginConnectSeen(), 1);
    EXPECT_FALSE(config_.isLoginAttempted());
    EXPECT_TRUE(panel()->getLoginButton()->isVisible());
    EXPECT_FALSE(panel()->getGuestButton()->isVisible());
    EXPECT_FALSE(panel()->getGuestButton()->hasTouchHandler()) << "nothing starts a guest login";
    bool told = false;
    for (const std::string& call : hktest::javaMisses())
        told = told || call.find("Command (ILjava/lang/String;)V") != std::string::npos;
    EXPECT_TRUE(told) << "the panel tells Java it opened";

    // The game's own game scene this time, with its hall.
    scenes_.setSceneMaker(CCSceneList::SceneId_Game, nullptr);
    tapLogin();
    ASSERT_TRUE(pumpUntil([this] { return dynamic_cast<GameScene*>(driver_.scene()) != nullptr; }));
    auto* gameScene = dynamic_cast<GameScene*>(driver_.scene());
    EXPECT_EQ(gameScene->tag(), CCSceneList::kGameSceneTag);
    EXPECT_NE(gameScene->getHallLayer(), nullptr);
    EXPECT_TRUE(config_.isLoginAttempted());
    ASSERT_EQ(sent(MSG_LOGIN).size(), 1u);
    EXPECT_EQ(sent(MSG_LOGIN)[0].name, "test01");
    auto login = fields(sent(MSG_LOGIN)[0]);
    EXPECT_EQ(login->getStrValue("name"), "test01");
    EXPECT_EQ(login->getStrValue("pass"), "123456");
    ASSERT_EQ(sent(MSG_SERVER_TABLE).size(), 1u);
    EXPECT_FALSE(sent(MSG_SERVER_TABLE)[0].name.empty()) << "named by the 1002 answer";
    EXPECT_EQ(sent(MSG_NICKNAME).size(), 0u);
    ASSERT_NE(config_.getAllGameSrvIPData(), nullptr);
    EXPECT_NE(config_.getAllGameSrvIPData()->getLevels("G13_Corvell_1"), nullptr);
    EXPECT_EQ(player_.getAccount(), "test01");
    EXPECT_EQ(player_.getPid(), "Ann");
    EXPECT_EQ(player_.getPassword(), "123456");
    EXPECT_EQ(player_.getLoginPort(), servers_->loginPort());
    EXPECT_EQ(player_.getLoginHost(), "127.0.0.1");
    EXPECT_EQ(player_.getHeadUrl(), LoginAccountLayer::defaultAvatar());
    EXPECT_FALSE(loadingShown());
    // The link to the login server stays for the hall.
    EXPECT_FALSE(config_.isRequestedClose());
}

// A first login: the answer has no user table, so the nickname goes out with 1100 (filtered),
// or, when it is too long, through the nickname panel, where a refusal keeps the panel.
TEST_F(LoginE2E, AFirstLoginSendsTheNicknameOrAsksForOne) {
    struct Case {
        std::string account;
        std::string sentNickname; // "" when the panel asks for one
    };
    const std::vector<Case> cases = {
        {"newbie", "newbie"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"}, // 24 bytes
        {"abcdefghijklmnopqrstuvwxy", ""},                        // 25 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        servers_->clearHooks();
        config_.setLoginAttempted(false);
        enterLoginScene();
        typeAccount(c.account, "");
        const size_t nicknamesBefore = sent(MSG_NICKNAME).size();
        tapLogin();
        if (c.sentNickname.empty()) {
            ASSERT_TRUE(pumpUntil([this] { return nicknameField() != nullptr; }));
            EXPECT_EQ(sent(MSG_NICKNAME).size(), nicknamesBefore);
            EXPECT_FALSE(loadingShown());
            EXPECT_FALSE(panel()->getLoginButton()->isVisible());
            // Someone else's nickname first: refused, the panel stays for another try.
            addAccount("other", "pw", "Taken");
            nicknameField()->setText("Taken");
            ASSERT_TRUE(driver_.tapNode("btnOK"));
            ASSERT_TRUE(pumpUntil([&] { return promptText() == text("PID_4"); }));
            EXPECT_FALSE(atGameScene());
            // Typed text is filtered like any nickname.
            nicknameField()->setText("Lee, [Jo]!");
            ASSERT_TRUE(driver_.tapNode("btnOK"));
            ASSERT_TRUE(pumpUntil([this] { return atGameScene(); }));
            EXPECT_EQ(fields(sent(MSG_NICKNAME).back())->getStrValue("pid"), "LeeJo");
            EXPECT_EQ(player_.getPid(), "LeeJo");
        } else {
            ASSERT_TRUE(pumpUntil([this] { return atGameScene(); }));
            ASSERT_FALSE(sent(MSG_NICKNAME).empty());
            auto nick = fields(sent(MSG_NICKNAME).back());
            EXPECT_EQ(nick->getStrValue("pid"), c.sentNickname);
            EXPECT_EQ(nick->getStrValue("name"), c.account) << "the login's values stay";
            EXPECT_EQ(nick->getStrValue("pass"), c.account);
            EXPECT_EQ(player_.getPid(), c.sentNickname);
        }
        auto login = fields(sent(MSG_LOGIN).back());
        EXPECT_EQ(login->getStrValue("name"), c.account);
        EXPECT_EQ(login->getStrValue("pass"), c.account) << "an empty password sends the account";
        EXPECT_EQ(player_.getAccount(), c.account);
        EXPECT_FALSE(player_.getUserId().empty());
        ASSERT_NE(config_.getAllGameSrvIPData(), nullptr);
        config_.clear();
    }
}

// The test account has no nickname to offer: a first login of it ends at the login scene.
TEST_F(LoginE2E, AFirstLoginWithoutANicknameReturnsToTheLoginScene) {
    enterLoginScene();
    hostkit::Scene* first = driver_.scene();
    tapLogin();
    ASSERT_TRUE(pumpUntil([&] { return driver_.scene() != first; }));
    expectFreshLoginScene(first);
    EXPECT_EQ(sent(MSG_NICKNAME).size(), 0u);
    EXPECT_EQ(sent(MSG_SERVER_TABLE).size(), 0u);
}

// Each refusal of the login shows its prompt and the panel stays for another try; 1005 keeps
// the overlay and stops the pump.
TEST_F(LoginE2E, RefusedLoginsShowTheirPromptAndThePanelStays) {
    addAccount("test01", "123456", "Ann");
    struct Case {
        int reply;
        const char* key;
        bool overlayStays;
    };
    const std::vector<Case> cases = {
        {MSG_LOGIN_REFUSED, "PID_1", false},
        {MSG_LOGIN_REFUSED_OTHER, "PID_6", false},
        {MSG_LOGIN_REFUSED_QUIT, "PID_2", false},
        {MSG_LOGIN_REFUSED_HALT, "PID_5", true},
    };
    enterLoginScene();
    hostkit::Scene* scene = driver_.scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        replyWith(MSG_LOGIN, c.reply);
        tapLogin();
        ASSERT_TRUE(pumpUntil([&] { return promptText() == text(c.key); }));
        EXPECT_EQ(driver_.scene(), scene);
        EXPECT_EQ(loadingShown(), c.overlayStays);
        EXPECT_EQ(loginScene()->isPumping(), !c.overlayStays);
        // The 10 s wait went with the answer.
        driver_.advance(11);
        EXPECT_EQ(driver_.scene(), scene);
        EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
        driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
        LoadingLayer::removeLoading(driver_.scene());
    }
    // The real server's own refusals: a wrong password and a blocked account.
    servers_->clearHooks();
    setTestAccount("test01", "wrong");
    tapLogin();
    ASSERT_TRUE(pumpUntil([&] { return promptText() == text("PID_1"); }));
    driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
    localserver::AccountInfo blocked = *servers_->account("test01");
    blocked.password = "123456";
    blocked.blocked = true;
    servers_->addAccount(blocked);
    setTestAccount("test01", "123456");
    tapLogin();
    ASSERT_TRUE(pumpUntil([&] { return promptText() == text("PID_6"); }));
    driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
    // And another try goes through.
    blocked.blocked = false;
    servers_->addAccount(blocked);
    loginToGameScene();
}

// A server that names another account in its answer: back to the login scene, no prompt.
TEST_F(LoginE2E, AnAnswerForAnotherAccountReturnsToTheLoginScene) {
    Hook hook;
    hook.action = HookAction::Replace;
    hook.replies = {Packet{"T1", MSG_LOGIN_OK, localserver::kManagersBody,
                           "[^playerdb=[playerdb=name,someone,pass,123456,binding,0]^]"}};
    servers_->setHook(kLoginServer, MSG_LOGIN, hook);
    enterLoginScene();
    hostkit::Scene* first = driver_.scene();
    tapLogin();
    ASSERT_TRUE(pumpUntil([&] { return driver_.scene() != first; }));
    expectFreshLoginScene(first);
    EXPECT_EQ(namedChild(LoginAccountLayer::kClosePrompt), nullptr);
    EXPECT_EQ(sent(MSG_SERVER_TABLE).size(), 0u);
}

// No login server at the address: the failure reaction, and the next panel says so.
TEST_F(LoginE2E, ARefusedConnectReturnsToTheLoginSceneWithTheLostConnectionPrompt) {
    putServerIni(hktest::LoopbackPeer::closedPort());
    enterLoginScene();
    hostkit::Scene* first = driver_.scene();
    player_.setAccount("test01"); // a player signed in before
    tapLogin();
    driver_.step();
    expectFreshLoginScene(first);
    EXPECT_TRUE(config_.isLoginAttempted()) << "set whatever the result";
    EXPECT_TRUE(config_.isRequestedClose());
    expectLostConnectionPrompt("test01");
}

// The login server closes the connection in the middle of the chain: the pump sees the link go
// and the login scene comes again, for a new try.
TEST_F(LoginE2E, ALoginServerThatGoesAwayMidChainReturnsToTheLoginScene) {
    addAccount("test01", "123456", "Ann");
    for (int closedAt : {MSG_LOGIN, MSG_SERVER_TABLE}) {
        SCOPED_TRACE(closedAt);
        servers_->clearHooks();
        Hook hook;
        hook.action = HookAction::Close;
        servers_->setHook(kLoginServer, closedAt, hook);
        if (!loginScene())
            enterLoginScene();
        hostkit::Scene* before = driver_.scene();
        const size_t asked = servers_->receivedCount(kLoginServer, closedAt);
        tapLogin();
        ASSERT_TRUE(pumpUntil([&] { return driver_.scene() != before; }));
        EXPECT_EQ(servers_->receivedCount(kLoginServer, closedAt), asked + 1);
        expectFreshLoginScene(before);
        EXPECT_FALSE(config_.isDisconnected());
        EXPECT_FALSE(atGameScene());
    }
    servers_->clearHooks();
    loginToGameScene();
}

// No answer within 10 s (to 1000, to 1003, to 1100): the failure reaction, and the next
// account panel shows "NO_24" with the account known by then.
TEST_F(LoginE2E, TheTenSecondWaitsEndInTheFailureReaction) {
    addAccount("test01", "123456", "Ann");
    struct Case {
        int withheld;
        const char* account;
        std::string shownAccount;
    };
    const std::vector<Case> cases = {
        {MSG_LOGIN, "test01", ""},
        {MSG_SERVER_TABLE, "test01", "test01"},
        {MSG_NICKNAME, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withheld);
        servers_->clearHooks();
        player_.setAccount("");
        withhold(c.withheld);
        if (!loginScene())
            enterLoginScene();
        hostkit::Scene* before = driver_.scene();
        if (std::string(c.account) == "0")
            typeAccount("newcomer", "");
        else
            setTestAccount(c.account, "123456");
        const size_t asked = servers_->receivedCount(kLoginServer, c.withheld);
        tapLogin();
        ASSERT_TRUE(
            pumpUntil([&] { return servers_->receivedCount(kLoginServer, c.withheld) > asked; }));
        driver_.advance(9.9);
        EXPECT_EQ(driver_.scene(), before);
        EXPECT_TRUE(loadingShown() || c.withheld == MSG_NICKNAME);
        driver_.advance(0.2);
        driver_.step();
        hostkit::Settings::get().reload();
        expectFreshLoginScene(before);
        EXPECT_TRUE(config_.isRequestedClose());
        expectLostConnectionPrompt(c.shownAccount);
        driver_.scene()->removeByName(LoginAccountLayer::kClosePrompt);
    }
}

// The stored WeChat login: written scrambled for the application only, then every press of the
// button signs in with it; a stored login that no longer reads is removed and the button goes
// the other way.
TEST_F(LoginE2E, TheStoredWeChatLoginSignsInAgain) {
    addAccount("oWX123", "union-9", "WeChatAnn");
    enterLoginScene();
    hostkit::ValueMap profile;
    profile["nickname"] = hostkit::Value("WeChat Ann");
    profile["headimgurl"] = hostkit::Value("");
    profile["openid"] = hostkit::Value("oWX123");
    profile["unionid"] = hostkit::Value("union-9");
    profile["sex"] = hostkit::Value(2);
    // The connection the WeChat branch made at the button, then WeChat's answer.
    ASSERT_EQ(loginScene()->OnLoggingSrv(), 1);
    panel()->loginSucceed(hostkit::Value(profile));
    ASSERT_TRUE(pumpUntil([this] { return atGameScene(); }));
    EXPECT_EQ(sent(MSG_LOGIN).back().name, "oWX123");
    EXPECT_EQ(player_.getHeadUrl(), LoginAccountLayer::defaultWeChatAvatar());
    EXPECT_EQ(player_.getSex(), 2);

    const std::string path = hostkit::Files::get().writablePath() + LoginAccountLayer::kStoredLogin;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string bytes = hostkit::Files::get().readText(path);
    EXPECT_EQ(bytes.find("oWX123"), std::string::npos) << "never in clear on disk";
    LevelManage stored;
    ASSERT_TRUE(stored.loadScript2(LoginAccountLayer::kStoredLogin, true));
    ASSERT_NE(stored.getLevels("Information"), nullptr);
    EXPECT_EQ(stored.getLevels("Information")->getStrValue("m_strPID"), "oWX123");
    EXPECT_EQ(stored.getLevels("Information")->getStrValue("m_strPwd"), "union-9");
    EXPECT_EQ(stored.getLevels("Information")->getStrValue("m_strSex"), "2");

    // The next launch's login button takes the stored login, whatever "freeID" says.
    config_.clear();
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    ASSERT_NE(panel(), nullptr);
    loginToGameScene();
    EXPECT_EQ(sent(MSG_LOGIN).back().name, "oWX123");
    EXPECT_EQ(fields(sent(MSG_LOGIN).back())->getStrValue("pass"), "union-9");

    // A damaged stored login is removed; the test account signs in instead.
    const std::string damaged = "[Information]\r\nm_strPID";
    ASSERT_TRUE(hostkit::Files::get().writeWhole(path, damaged.data(), damaged.size()));
    addAccount("test01", "123456", "Ann");
    config_.clear();
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    ASSERT_NE(panel(), nullptr);
    loginToGameScene();
    EXPECT_EQ(sent(MSG_LOGIN).back().name, "test01");
    EXPECT_FALSE(hostkit::Files::get().exists(path));
}

// No network: the "NOTNET" prompt once and no connection; WeChat missing: "Error_11" and no
// connection for that attempt, and the next attempt tries again.
TEST_F(LoginE2E, NoNetworkAndNoWeChatMakeNoConnection) {
    enterLoginScene();
    GetInfoAPI_setNet(0);
    tapLogin();
    tapLogin();
    size_t named = 0;
    for (hostkit::Node* child : driver_.scene()->children())
        named += child->name() == LoginAccountLayer::kNoNetPrompt ? 1 : 0;
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(promptText(), text("Error_14"));
    EXPECT_FALSE(config_.isLoginAttempted());
    driver_.scene()->removeByName(LoginAccountLayer::kNoNetPrompt);
    GetInfoAPI_setNet(-1); // no report yet: the login goes on

    typeAccount("", "");
    int requests = 0;
    hostkit::JavaBridge::get().declareStatic(
        config_.getJavaClass(), "requestLoginWX", "()V", [&](const auto&) {
            ++requests;
            hostkit::JavaEnv* env = nullptr;
            Java_org_hostkit_cpp_CommonNative_responseWXNotInstalled(env, nullptr);
            return hostkit::JavaValue();
        });
    tapLogin();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(promptText(), text("Error_11"));
    ASSERT_NE(namedChild(LoginAccountLayer::kNoWeChatPrompt), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(config_.isLoginAttempted()) << "no connection";
    EXPECT_TRUE(LoginAccountLayer::isWxinstall) << "the next attempt tries again";
}

} // namespace

namespace {

// The WeChat branch end to end: both fields empty and no test account, Java answers with a code,
// the open API (a loopback stand-in) answers the token and the profile, and the chain runs with
// the WeChat account, its union id as the password and its nickname for the first login.
TEST_F(LoginE2E, AWeChatLoginRunsTheChainWithTheProfile) {
    hktest::HttpTestServer openApi;
    openApi.answer("/sns/oauth2/access_token", 200,
                   R"({"access_token":"T","expires_in":7200,"refresh_token":"R",)"
                   R"("openid":"oWX77","scope":"snsapi_userinfo","unionid":"U77"})");
    openApi.answer("/sns/userinfo", 200,
                   R"({"openid":"oWX77","nickname":"Wei Chat","sex":1,)"
                   R"("headimgurl":"http://127.0.0.1/h.png","unionid":"U77"})");
    WXLogin& weChat = *Singleton<WXLogin>::mSingleton;
    const std::string host = weChat.getApiHost();
    weChat.setApiHost(openApi.url());
    weChat.setAppSecret("test-secret");
    hostkit::JavaBridge& java = hostkit::JavaBridge::get();
    java.declareStatic(config_.getJavaClass(), "requestLoginWX", "()V", [&java](const auto&) {
        // The entry releases the code's string, as JNI code does.
        Java_org_hostkit_cpp_CommonNative_responseLoginWXCode(&java, nullptr, 0,
                                                              java.newString("CODE1"));
        return hostkit::JavaValue();
    });

    enterLoginScene();
    typeAccount("", "");
    tapLogin();
    EXPECT_TRUE(config_.isLoginAttempted()) << "WeChat is there: the button connects";
    EXPECT_TRUE(loginScene()->isPumping());
    // The open API's answers and then the login server's come in while the frames run.
    ASSERT_TRUE(pumpUntil([this] { return atGameScene(); }));
    EXPECT_EQ(openApi.requestCount("/sns/userinfo"), 1u);
    EXPECT_EQ(sent(MSG_LOGIN).back().name, "oWX77");
    EXPECT_EQ(fields(sent(MSG_LOGIN).back())->getStrValue("pass"), "U77");
    ASSERT_FALSE(sent(MSG_NICKNAME).empty());
    EXPECT_EQ(fields(sent(MSG_NICKNAME).back())->getStrValue("pid"), "WeiChat");
    EXPECT_EQ(player_.getHeadUrl(), "http://127.0.0.1/h.png");
    EXPECT_TRUE(hostkit::Files::get().exists(hostkit::Files::get().writablePath() +
                                             LoginAccountLayer::kStoredLogin));
    EXPECT_FALSE(loadingShown());
    weChat.setApiHost(host);
    weChat.setAppSecret("");
}

} // namespace

// Answers the link reads but the chain cannot use: a player record or a game-server table that
// does not parse, or comes without the table it must carry. Each ends in a fresh login scene
// instead of the game scene.
TEST_F(LoginE2E, MalformedPlayerRecordsAndServerTablesReturnToTheLoginScene) {
    addAccount("test01", "123456", "Ann");
    struct Case {
        const char* what;
        int hooked;
        Hook hook;
    };
    auto malformed = [](int id) {
        Hook hook;
        hook.action = HookAction::Malformed;
        hook.malformedId = id;
        hook.malformedBodyType = localserver::kManagersBody;
        return hook;
    };
    auto replaced = [](Packet packet) {
        Hook hook;
        hook.action = HookAction::Replace;
        hook.replies = {std::move(packet)};
        return hook;
    };
    const std::vector<Case> cases = {
        {"1002 that does not parse", MSG_LOGIN, malformed(MSG_LOGIN_OK)},
        {"1002 without a body", MSG_LOGIN, replaced(Packet{"T1", MSG_LOGIN_OK, 0, ""})},
        {"1004 that does not parse", MSG_SERVER_TABLE, malformed(MSG_SERVER_TABLE_ANSWER)},
        {"1004 without a body", MSG_SERVER_TABLE,
         replaced(Packet{"T1", MSG_SERVER_TABLE_ANSWER, 0, ""})},
        {"1004 with one group instead of the table", MSG_SERVER_TABLE,
         replaced(Packet{"T1", MSG_SERVER_TABLE_ANSWER, localserver::kGroupsBody,
                         "[a=IPv4,127.0.0.1,PORT,1]"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        servers_->clearHooks();
        servers_->setHook(kLoginServer, c.hooked, c.hook);
        if (!loginScene())
            enterLoginScene();
        hostkit::Scene* before = driver_.scene();
        const size_t asked = servers_->receivedCount(kLoginServer, c.hooked);
        tapLogin();
        ASSERT_TRUE(
            pumpUntil([&] { return servers_->receivedCount(kLoginServer, c.hooked) > asked; }));
        // The answer follows the request; give it a moment of frames to arrive.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (driver_.scene() == before && std::chrono::steady_clock::now() < until)
            driver_.stepMicros(0);
        // An answer the link cannot read never reaches the chain: the 10 s wait ends it.
        if (driver_.scene() == before)
            driver_.advance(10.1);
        driver_.step();
        EXPECT_NE(driver_.scene(), before);
        EXPECT_FALSE(atGameScene());
        ASSERT_NE(loginScene(), nullptr);
        EXPECT_EQ(config_.getAllGameSrvIPData(), nullptr);
    }
    servers_->clearHooks();
    loginToGameScene();
}
