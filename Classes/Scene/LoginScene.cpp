/*
 * Runs the login scene from resource check to server connection. Each entry clears the session
 * state; until a login has been attempted, the update checker runs first and hands its result
 * codes to sUpdate(), and afterwards that check is skipped. LoggingConnect() then reads the
 * configuration, shows the account panel and keeps a private copy of the login server's record.
 * OnLoggingSrv() needs that record, so it can only follow a successful LoggingConnect(). The
 * message pump starts once the connection stands and is stopped again when the scene is left or
 * the configuration reloaded.
 */
#include "Scene/LoginScene.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/ScenePump.h"
#include "GUI/InternalFault.h"
#include "GUI/XMessagebox.h"
#include "Interface/RoomLogic.h"
#include "Scene/LoginAccountLayer.h"
#include "Scene/NoticeLayer.h"
#include "Scene/UpdateLayer.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/ui/LayoutLoader.h"
#include "playerdb/cPlayer.h"

#include <cstdio>

namespace {

const char* const kText = "Text_China";
const char* const kConfigError = "load System Config File error,Please check!";
// The account panel is added without an explicit z-order, so this value keeps the notice in front
// of it although the notice is added first.
constexpr int kNoticeZ = 100;

std::string voiceAppKey_ = "gotye-thirteen-desktop";
std::string voicePackage_ = "org.hostkit.cpp";

// Falls back to the key itself while no DBConfig exists, so a prompt still has something to show.
std::string text(const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, kText) : key;
}

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

// The caller passes its own __LINE__ and __FILE__; taken in here they would name this helper. A
// path too long for the buffer is cut off, still terminated.
std::string sourcePosition(int line, const char* file) {
    char position[512];
    std::snprintf(position, sizeof position, "LINE = %d: FILE = %s", line, file);
    return position;
}

} // namespace

// init() hands these values to the voice SDK, so a call after it has no effect until another login
// scene is initialised.
void LoginScene::setVoiceKeys(const std::string& appKey, const std::string& packageName) {
    voiceAppKey_ = appKey;
    voicePackage_ = packageName;
}

LoginScene::LoginScene() = default;

LoginScene::~LoginScene() = default;

bool LoginScene::init() {
    if (!VX::VXScene::init())
        return false;
    enableKeyboard();
    layoutRoot_ = nullptr;
    account_ = nullptr;
    update_ = nullptr;
    loginServer_.reset();
    checker_ = nullptr;
    layoutRoot_ = hostkit::LayoutLoader::load("Login.csb");
    if (layoutRoot_) {
        Singleton<DBConfig>::mSingleton->setDialogRoot(layoutRoot_);
        add(layoutRoot_);
    }
    // The || stops at a missing layout, so the dialogs are set up only once the layout root is
    // loaded and registered with DBConfig.
    if (!layoutRoot_ || !XMessagebox::getInstance()->initDialog("DialogLayer.csb")) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    gotyeapi::GotyeAPI::get().init(voiceAppKey_, voicePackage_);
    return true;
}

// Each call registers one more listener, and two would handle a single back key press twice;
// init() therefore calls this once.
void LoginScene::enableKeyboard() {
    hostkit::KeyListener keys;
    keys.onReleased = [this](int keyCode) { onKeyReleased(keyCode, this); };
    hostkit::Director::get().events().addKeyListener(this, std::move(keys));
}

void LoginScene::onEnter() {
    VX::VXScene::onEnter();
    CCConfig* c = config();
    c->clear();
    RoomLogic::getSingletonPtr()->SetGameSrvConnect(false);
    RoomLogic::getSingletonPtr()->clearMode();
    c->setCurrentGameSrv(nullptr);
    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    // The callbacks capture this scene, so both ids are kept for onExit() to remove them.
    foreground_ = events.addCustomListener(
        "applicationWillEnterForeground",
        [this](hostkit::CustomEvent& event) { receiveAppEnterForeground(event); });
    background_ = events.addCustomListener(
        "applicationDidEnterBackground",
        [this](hostkit::CustomEvent& event) { receiveAppEnterBackground(event); });
}

void LoginScene::receiveAppEnterForeground(hostkit::CustomEvent&) {
    LoadingLayer::removeLoading(hostkit::Director::get().runningScene());
}

void LoginScene::receiveAppEnterBackground(hostkit::CustomEvent&) {}

// A return to this scene after a login attempt enters sUpdate() as if the check had just finished,
// which leads straight to LoggingConnect().
void LoginScene::onEnterTransitionDidFinish() {
    if (config()->isLoginAttempted()) {
        sUpdate(FileDonwCheck::RET_DONE);
    } else if (LoggingUpdate() == 0) {
        return;
    }
    reConnectFail();
    VX::VXScene::onEnterTransitionDidFinish();
    unscheduleAnalogMessage();
}

// The flag is cleared after the prompt, so one lost connection is reported once and not on every
// later entry.
void LoginScene::reConnectFail() {
    CCConfig* c = config();
    if (!c->isReconnectFailed())
        return;
    if (GamePromptLayer* prompt = GamePromptLayer::createWithOne())
        prompt->showPrompt(text("Error_12"));
    c->setReconnectFailed(false);
}

// checker_ is assigned only after Init() succeeds. A failed start thus leaves it null and the next
// call builds a new checker, re-using the update panel already added; a retry after a failed
// download keeps the checker and only repeats CheckHttpFile().
int LoginScene::LoggingUpdate() {
    if (!checker_) {
        FileDonwCheck* checker = FileDonwCheck::create();
        if (!checker)
            return 0;
        hostkit::RefPtr<FileDonwCheck> keep(checker);
        if (update_) {
            update_->setVisible(true);
        } else if ((update_ = hostkit::create<UpdateLayer>()) != nullptr) {
            add(update_);
        }
        if (checker->Init(config()->getServer(), update_ ? update_->GetLoadingBar() : nullptr,
                          update_ ? update_->GetLoadingText() : nullptr) == 0)
            return 0;
        checker_ = checker;
        add(checker_);
    }
    if (account_)
        account_->setVisible(false);
    return checker_->CheckHttpFile([this](FileDonwCheck::DonwRet code) { sUpdate(code); });
}

void LoginScene::sUpdate(FileDonwCheck::DonwRet code) {
    switch (code) {
    case FileDonwCheck::RET_DONE:
        if (update_)
            update_->setVisible(false);
        LoggingConnect();
        break;
    case FileDonwCheck::RET_MANIFEST_FAILED:
    case FileDonwCheck::RET_PACKAGE_FAILED:
    case FileDonwCheck::RET_OTHER_PACKAGE_FAILED:
    case FileDonwCheck::RET_FILE_FAILED:
        showUpdateFailure();
        break;
    case FileDonwCheck::RET_IOS_LINK:
        if (checker_ && hostkit::Application::instance())
            hostkit::Application::instance()->openURL(checker_->getUpdateLink());
        break;
    case FileDonwCheck::RET_PACKAGE_READY:
        config()->CallJavaFun("Command", 1000, checker_ ? checker_->getMasterPath() : "");
        break;
    case FileDonwCheck::RET_OTHER_PACKAGE_READY:
    default:
        break;
    }
}

void LoginScene::showUpdateFailure() {
    GamePromptLayer* prompt = GamePromptLayer::createWithOne();
    if (!prompt)
        return;
    // The prompt's OK checks again: without it the player could only quit. The prompt hangs
    // on this scene, so the scene is there whenever its button is pressed.
    prompt->setYesCallBack([this](int type) {
        mOK(type);
        LoggingUpdate();
    });
    prompt->init(1, text("Error_8"), "");
}

// Runs before the new check in the failure prompt's callback; on a first entry there is no account
// panel yet, hence the null test.
void LoginScene::mOK(int type) {
    if (type == 10 && account_)
        account_->hideLoginButton();
}

// A return of 1 means the panel is up, not that a server is known: without a "Logging" group
// loginServer_ stays null and OnLoggingSrv() reports the fault.
int LoginScene::LoggingConnect() {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    if (!db->LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt")) {
        tool::Anerror(kConfigError, sourcePosition(__LINE__, __FILE__));
        return 0;
    }
    // The update check's copy in the writable folder, else the shipped one; a copy that broke
    // half-way must not leave its groups in the shipped one's manager.
    auto server = std::make_unique<LevelManage>();
    if (!server->loadScript2("Server.ini", true)) {
        server = std::make_unique<LevelManage>();
        if (!server->loadScript2("Server.ini", false))
            return 0;
    }
    CCConfig* c = config();
    c->setLoginConnectSeen(1);
    // Notices appear only until the first login attempt, so coming back from a game does not show
    // them again.
    if (!c->isLoginAttempted()) {
        if (NoticeLayer* notice = NoticeLayer::create(server->getLevels("Notice")))
            add(notice, kNoticeZ);
    }
    if (account_) {
        account_->setVisible(true);
    } else if ((account_ = hostkit::create<LoginAccountLayer>()) != nullptr) {
        add(account_);
    }
    c->setRequestedClose(true);
    c->clear();
    loginServer_.reset();
    if (Levels* logging = server->getLevels("Logging")) {
        // The manager is local and goes away on return, so the scene keeps its own copy instead of
        // a pointer into it. A failed copy leaves loginServer_ null.
        auto copy = std::make_unique<Levels>();
        if (logging->copy_Level(copy.get()))
            loginServer_ = std::move(copy);
    } else {
        hostkit::log("login: \"Server.ini\" names no login server");
    }
    unscheduleAnalogMessage();
    return 1;
}

int LoginScene::OnLoggingSrv() {
    if (!loginServer_) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    const std::string host = loginServer_->getStrValue("Ipv4");
    const int port = loginServer_->getIntValue("port");
    (void)loginServer_->getStrValue("Ipv6");
    const int result = LoggingSrv(host, port);
    // Set whether or not the connection succeeded; from here on, later entries skip the update
    // check and the notices.
    config()->setLoginAttempted(true);
    return result;
}

int LoginScene::LoggingSrv(const std::string& host, int port) {
    CCConfig* c = config();
    // The port is tested first, so a value such as 0 or 70000 returns 0 without a connection
    // attempt.
    if (port <= 0 || port > 65535 || c->CilentOL(host, port) == nullptr) {
        hostkit::log("login: cannot reach the login server");
        return 0;
    }
    if (cPlayer* player = Singleton<cPlayer>::mSingleton) {
        player->setLoginHost(host);
        player->setLoginPort(port);
        player->setAddress(pickLocalAddress(c->localAddresses()));
    }
    // Started last, so that no message is pumped without a connection.
    scheduleAnalogMessage();
    return 1;
}

std::string LoginScene::pickLocalAddress(const std::vector<std::string>& addresses) {
    std::string held = "127.0.0.1";
    for (const std::string& address : addresses) {
        if (held.size() > 15)
            break;
        held = address;
    }
    return held;
}

void LoginScene::scheduleAnalogMessage() {
    scheduleEveryFrame(kPumpKey, [this](float dt) { AnalogMessage(dt); });
}

void LoginScene::unscheduleAnalogMessage() {
    unschedule(kPumpKey);
}

void LoginScene::AnalogMessage(float) {
    VX::pumpOneMessage([] { VX::backToLoginScene(); },
                       [](int result) {
                           // Only -1 sends the player back to the login scene; other results
                           // change nothing here.
                           if (result == -1)
                               VX::backToLoginScene();
                           return true;
                       });
}

void LoginScene::onKeyReleased(int keyCode, hostkit::Node*) {
    if (keyCode != hostkit::kKeyBack)
        return;
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    if (!scene)
        return;
    // Looks in the running scene, which need not be this one. An open prompt uses up the key
    // press, so the quit question needs another.
    if (scene->childByTag(GamePromptLayer::kPromptTag)) {
        scene->removeByTag(GamePromptLayer::kPromptTag);
        return;
    }
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    if (!prompt)
        return;
    prompt->setYesCallBack([](int) { hostkit::Director::get().end(); });
    prompt->init(0, text("Question_3"), "");
}

void LoginScene::onExit() {
    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    events.removeListener(background_);
    events.removeListener(foreground_);
    background_ = foreground_ = 0;
    loginServer_.reset();
    unscheduleAnalogMessage();
    // Dropping the panel makes the next LoggingConnect() build a fresh one, while the checker and
    // update panel stay for re-use.
    if (account_) {
        account_->removeFromParent();
        account_ = nullptr;
    }
    VX::VXScene::onExit();
}
