/*
 * Runs the login from a button press to the switch to the game scene. The account comes from the
 * stored login file, a script entry, the typed fields or WeChat; the panel then connects to the
 * login server and sends the login record. The server's answers drive the rest: an accepted login
 * asks for the server table, after a first nickname is settled when the player has no user record
 * yet, and the table opens the game scene. The waits for these answers share one timer key, and
 * the current request links the login to the nickname step.
 */
#include "Scene/LoginAccountLayer.h"

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTToolsEncrypt.h"
#include "Basic/sLevelManage.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/AboutUSWidget.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/WXLogin.h"
#include "Scene/LoginScene.h"
#include "Scene/cAgreement.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Label.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <ctime>

namespace {

// One key serves the login, nickname and server-table waits, so cancelTimeout ends whichever of
// them is running.
const char* const kTimeoutKey = "updateForCheck";
const char* const kText = "Text_China";
constexpr double kAnswerWaitSeconds = 10.0;

std::string defaultAvatar_ = "http://127.0.0.1/head/default.png";
std::string defaultWeChatAvatar_ = "http://127.0.0.1/head/wechat.png";

// Without the text database the key itself is returned, so a prompt then shows for example "PID_1"
// instead of staying blank.
std::string text(const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, kText) : key;
}

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

hostkit::Scene* runningScene() {
    return hostkit::Director::get().runningScene();
}

LoginScene* runningLoginScene() {
    return dynamic_cast<LoginScene*>(runningScene());
}

void removeLoading() {
    LoadingLayer::removeLoading(runningScene());
}

void onePrompt(const std::string& key) {
    if (GamePromptLayer* prompt = GamePromptLayer::createWithOne())
        prompt->showPrompt(text(key));
}

// The stored login is a script file: its values may not hold what ends a value or a line.
std::string storable(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c != '[' && c != ']' && c != '=' && c != ';' && c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

} // namespace

bool LoginAccountLayer::isWxinstall = true;

// One login attempt: the account and password as sent, and the record that carried them. The reply
// handler holds its own reference, so onLoginReply compares an answer with the attempt it was
// registered for, even after request_ has moved on to a newer one.
struct LoginAccountLayer::LoginRequest {
    std::string name;
    std::string password;
    std::unique_ptr<Levels> user; // this login's copy of the "User" template
};

LoginAccountLayer::LoginAccountLayer() = default;

LoginAccountLayer::~LoginAccountLayer() = default;

void LoginAccountLayer::setDefaultAvatars(const std::string& account, const std::string& weChat) {
    defaultAvatar_ = account;
    defaultWeChatAvatar_ = weChat;
}

const std::string& LoginAccountLayer::defaultAvatar() {
    return defaultAvatar_;
}

const std::string& LoginAccountLayer::defaultWeChatAvatar() {
    return defaultWeChatAvatar_;
}

// Builds the panel from its layout and fails when a required control is missing or has another
// type. The other methods use the control fields without checking them, so they rely on this
// having returned true.
bool LoginAccountLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    nickname_.clear();
    hostkit::Node* root = hostkit::LayoutLoader::load("Login01.csb");
    // The fields are cleared before the layout is checked, so a failed init leaves null pointers
    // here and no stale ones.
    agreement_ = nullptr;
    loginButton_ = guestButton_ = nicknameOk_ = nicknameDice_ = nullptr;
    accountField_ = passwordField_ = nicknameField_ = nullptr;
    loginPicture_ = nullptr;
    if (CCConfig* c = config())
        c->CallJavaFun("Command", 2000, "null");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    hostkit::Node* layout = root->childByTag(5);
    auto* about = layout ? dynamic_cast<hostkit::Button*>(layout->childByTag(4)) : nullptr;
    loginButton_ = layout ? dynamic_cast<hostkit::Button*>(layout->childByName("denglu")) : nullptr;
    guestButton_ =
        layout ? dynamic_cast<hostkit::Button*>(layout->childByName("kuaisudenglu")) : nullptr;
    loginPicture_ = layout ? layout->findByName("denglv") : nullptr;
    agreement_ = layout ? dynamic_cast<hostkit::CheckBox*>(layout->childByTag(2)) : nullptr;
    auto* agreementButton =
        agreement_ ? dynamic_cast<hostkit::Button*>(agreement_->childByTag(1)) : nullptr;
    hostkit::Node* accountHolder = layout ? layout->findByName("Image_96") : nullptr;
    hostkit::Node* passwordHolder = layout ? layout->findByName("Image_97") : nullptr;
    accountField_ =
        accountHolder ? dynamic_cast<hostkit::TextField*>(accountHolder->childByName("TextField_1"))
                      : nullptr;
    passwordField_ =
        passwordHolder
            ? dynamic_cast<hostkit::TextField*>(passwordHolder->childByName("TextField_1"))
            : nullptr;
    // A dynamic_cast gives null for a child of the wrong type as well as for a missing one, so
    // this single test covers both kinds of layout mismatch.
    if (!about || !loginButton_ || !guestButton_ || !loginPicture_ || !agreement_ ||
        !agreementButton || !accountField_ || !passwordField_) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    about->setPressedZoom(true);
    about->setClickHandler([this](hostkit::Ref* sender) { onAbout(sender); });
    // Login passes the pressed button's tag to loginWith, which picks its branch by it: 1000 for
    // the account or WeChat login, 1001 for the guest login.
    loginButton_->setTag(1000);
    loginButton_->setVisible(false);
    guestButton_->setTag(1001);
    guestButton_->setVisible(false);
    loginPicture_->setVisible(false);
    loginButton_->setVisible(true);
    loginButton_->setPressedZoom(true);
    loginButton_->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Login(sender, phase); });
    agreement_->setStateHandler([this](hostkit::Ref* sender, hostkit::CheckEvent event) {
        SelectAgreeMent(sender, event);
    });
    agreementButton->setPressedZoom(true);
    agreementButton->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Agreement(sender, phase); });
    // The guest branch has no button: the guest button stays hidden and without a handler.

    hostkit::Settings& settings = hostkit::Settings::get();
    // loginFailureReaction sets this flag before it reopens the login scene, and settings outlive
    // the scene change. It is cleared and flushed once the prompt was asked for, so one failure is
    // reported once.
    if (settings.getBool("CloseSocket")) {
        showLostConnectionPrompt();
        settings.setBool("CloseSocket", false);
        settings.flush();
    }
    CommonAudio::playLoginBackground();
    return true;
}

// Adds the player's account under "SN:" only when one is known. showNamedPrompt returns null when
// the prompt is already up, so the label is not added a second time.
void LoginAccountLayer::showLostConnectionPrompt() {
    hostkit::Node* prompt = showNamedPrompt(kClosePrompt, "NO_24");
    cPlayer* p = player();
    if (!prompt || !p || p->getAccount().empty())
        return;
    if (hostkit::Label* label =
            hostkit::Label::withTtf("SN:" + p->getAccount(), "fnt/1000.TTF", 20)) {
        label->setPosition(555, 300);
        prompt->add(label, 99);
    }
}

// Returns null when no scene is running, when the scene already has a child of this name, or when
// the prompt cannot be made. The name keeps repeated presses or events from stacking the same
// prompt, so each cause needs a name of its own.
hostkit::Node* LoginAccountLayer::showNamedPrompt(const std::string& name,
                                                  const std::string& textKey) {
    hostkit::Scene* scene = runningScene();
    if (!scene || scene->childByName(name))
        return nullptr;
    GamePromptLayer* prompt = GamePromptLayer::createWithOne();
    if (!prompt)
        return nullptr;
    prompt->setName(name);
    prompt->init(kNamedPromptType, text(textKey), "");
    return prompt;
}

// The events bound in BindEvent call into this panel through a plain this, so they are unbound
// before the base class leaves the scene.
void LoginAccountLayer::onExit() {
    UnBindEvent();
    VX::VXLayer::onExit();
}

void LoginAccountLayer::BindEvent() {
    AddEventListener("reLogin", [this](hostkit::Value value) { reLogin(std::move(value)); });
    AddEventListener("wxloginsuccess",
                     [this](hostkit::Value value) { loginSucceed(std::move(value)); });
    AddEventListener("wxloginfailed",
                     [this](hostkit::Value value) { loginFailed(std::move(value)); });
}

void LoginAccountLayer::onAbout(hostkit::Ref*) {
    hostkit::create<AboutUSWidget>();
}

// Consent gates the login: without the tick both buttons are disabled and take no press.
void LoginAccountLayer::SelectAgreeMent(hostkit::Ref*, hostkit::CheckEvent event) {
    const bool agreed = event == hostkit::CheckEvent::Selected;
    loginButton_->setEnabled(agreed);
    guestButton_->setEnabled(agreed);
}

void LoginAccountLayer::Agreement(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    if (cAgreement* agreement = hostkit::create<cAgreement>())
        add(agreement);
}

void LoginAccountLayer::hideLoginButton() {
    loginButton_->setVisible(false);
    guestButton_->setVisible(false);
}

// Acts on the release of a press only. It tries the network first, then the stored login, and only
// then the branch chosen by the button's tag.
void LoginAccountLayer::Login(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    if (GetInfoAPI::getNetState() == 0) {
        showNamedPrompt(kNoNetPrompt, "Error_14");
        return;
    }
    CommonAudio::playSecondClickEffect();
    // True from reLoginFromFile means the press was dealt with, even if connecting failed. False
    // means the stored values were unusable and the file was removed, so the press goes on as an
    // ordinary login.
    if (hostkit::Files::get().exists(hostkit::Files::get().writablePath() + kStoredLogin) &&
        reLoginFromFile())
        return;
    LoadingLayer::createLoading(runningScene(), "", "loading.png");
    auto* node = dynamic_cast<hostkit::Node*>(sender);
    loginWith(node ? node->tag() : 1000);
}

// Finds an account for the tag, connects and sends the login. An account without a password, such
// as a guest's, is sent as nickname, name and password alike, because sendLogging refuses an empty
// password.
void LoginAccountLayer::loginWith(int tag) {
    std::string account;
    std::string password;
    if (tag == 1000) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        LevelManage* freeId = db ? db->getAutoSpript("freeID") : nullptr;
        Levels* id = freeId ? freeId->getLevels("ID") : nullptr;
        if (!id) {
            // Without the script there is no test account to offer: say so and stay.
            removeLoading();
            showInternalFault(__LINE__, __FILE__);
            return;
        }
        account = id->getStrValue("OpenID");
        // "OpenID" selects the source. "0" takes the typed fields, another non-empty value is used
        // as the account together with the script's "Pass", and an empty one leads to WeChat.
        // Typed fields with no account end up at WeChat too.
        if (account == "0") {
            account = accountField_->text();
            password = passwordField_->text();
        } else {
            password = id->getStrValue("Pass");
        }
        if (account.empty()) {
            hostkit::log("login: WeChat");
            if (WXLogin* weChat = Singleton<WXLogin>::mSingleton)
                weChat->login();
            // responseWXNotInstalled clears this flag. If it is already false here there is no
            // point in connecting, and it is set back to true so that the next press asks WeChat
            // again.
            if (isWxinstall) {
                LoginScene* scene = runningLoginScene();
                // The message timer is stopped while the connection is set up and restarted only
                // on success. On failure connectToLoginServer has already asked for a fresh login
                // scene.
                if (scene)
                    scene->unscheduleAnalogMessage();
                if (connectToLoginServer() && scene)
                    scene->scheduleAnalogMessage();
            } else {
                isWxinstall = true;
            }
            // The WeChat branch sends nothing itself: loginSucceed continues with the login when
            // the "wxloginsuccess" event arrives.
            return;
        }
    } else if (tag == 1001) {
        hostkit::Settings& settings = hostkit::Settings::get();
        account = settings.getString("account");
        // The first guest login takes the current time in seconds as its account, for example
        // "1700000000", and saves it. Later guest logins read the same value back and so keep the
        // same account.
        if (account.empty()) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%ld", static_cast<long>(std::time(nullptr)));
            account = seconds;
            settings.setString("account", account);
        }
    }
    if (account.empty())
        return;
    LoginScene* scene = runningLoginScene();
    if (scene)
        scene->unscheduleAnalogMessage();
    config()->setRequestedClose(true);
    if (!connectToLoginServer())
        return;
    if (scene)
        scene->scheduleAnalogMessage();
    // These logins bring no profile of their own, so the picture and sex are set here; otherwise
    // values from an earlier login in the same run would stay on the player.
    if (cPlayer* p = player()) {
        p->setHeadUrl(defaultAvatar_);
        p->setSex(1);
    }
    if (password.empty())
        sendLogging(account, account, account);
    else
        sendLogging("", account, password);
}

// On false the failure has been handled in full, including the switch to a fresh login scene, so
// callers just return. A running scene that is not the login scene counts as a failure as well.
bool LoginAccountLayer::connectToLoginServer() {
    LoginScene* scene = runningLoginScene();
    if (scene && scene->OnLoggingSrv() != 0)
        return true;
    loginFailureReaction();
    return false;
}

// The common end for a failed connection and for an answer that never came. The flag must be saved
// before the switch, because the new login panel reads it in init to show the lost-connection
// prompt.
void LoginAccountLayer::loginFailureReaction() {
    hostkit::Settings& settings = hostkit::Settings::get();
    settings.setBool("CloseSocket", true);
    settings.flush();
    if (CCConfig* c = config())
        c->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void LoginAccountLayer::reLogin(hostkit::Value) {
    if (hostkit::Files::get().exists(hostkit::Files::get().writablePath() + kStoredLogin))
        reLoginFromFile();
}

// Returns false only when the file gives no account or no password; from there on every path
// returns true, since the press or event has been used up. A refused send takes the loading
// overlay away through loginFailed.
bool LoginAccountLayer::reLoginFromFile() {
    LevelManage stored;
    Levels* login =
        stored.loadScript2(kStoredLogin, true) ? stored.getLevels("Information") : nullptr;
    const std::string pid = login ? login->getStrValue("m_strPID") : "";
    const std::string pwd = login ? login->getStrValue("m_strPwd") : "";
    if (pid.empty() || pwd.empty()) {
        // A stored login that no longer reads would catch every press of the button.
        hostkit::log("login: the stored login does not read; removed");
        hostkit::Files::get().remove(hostkit::Files::get().writablePath() + kStoredLogin);
        return false;
    }
    sex_ = login->getStrValue("m_strSex");
    weChatNickname_ = login->getStrValue("m_strNickname");
    headUrl_ = login->getStrValue("m_strHeadURL");
    hostkit::Scene* scene = runningScene();
    // With no running scene there is nothing to put the overlay on and no login scene to connect
    // through, so the attempt stops here without touching the stored file.
    if (!scene)
        return true;
    LoadingLayer::createLoading(scene, "loading", "loading.png");
    LoginScene* loginScene = runningLoginScene();
    if (loginScene)
        loginScene->unscheduleAnalogMessage();
    config()->setRequestedClose(true);
    if (!connectToLoginServer())
        return true;
    if (loginScene)
        loginScene->scheduleAnalogMessage();
    if (cPlayer* p = player()) {
        p->setHeadUrl(headUrl_);
        p->setSex(std::atoi(sex_.c_str()));
    }
    if (!sendLogging(weChatNickname_, pid, pwd))
        loginFailed(hostkit::Value());
    return true;
}

// Takes the WeChat profile, stores it for later logins and sends the login, with the openid as
// account and the unionid as password. If either is empty nothing is stored, and sendLogging
// returns false, which removes the overlay.
void LoginAccountLayer::loginSucceed(hostkit::Value value) {
    weChatNickname_ = storable(value.at("nickname").asString());
    headUrl_ = storable(value.at("headimgurl").asString());
    if (headUrl_.empty())
        headUrl_ = defaultWeChatAvatar_;
    const std::string openid = storable(value.at("openid").asString());
    const std::string unionid = storable(value.at("unionid").asString());
    sex_ = std::to_string(value.at("sex").asInt());
    if (cPlayer* p = player()) {
        p->setHeadUrl(headUrl_);
        p->setSex(value.at("sex").asInt());
    }
    if (!openid.empty() && !unionid.empty()) {
        LevelManage stored;
        auto* login = new Levels();
        login->insert("m_strSex", sex_);
        login->insert("m_strPID", openid);
        // The nickname is left out when empty. reLoginFromFile insists only on the account and the
        // password, so a stored login without a nickname still works.
        if (!weChatNickname_.empty())
            login->insert("m_strNickname", weChatNickname_);
        login->insert("m_strHeadURL", headUrl_);
        login->insert("m_strPwd", unionid);
        stored.insert("Information", login);
        Encryptfile(stored);
    }
    if (!sendLogging(weChatNickname_, openid, unionid))
        loginFailed(hostkit::Value());
}

// Encrypts the script text in place and writes it as one file, with mode 0600 so that only the
// app's own user can read or write it. The text must not be empty, as its first byte's address is
// taken; the caller has always inserted a record by then.
bool LoginAccountLayer::Encryptfile(const LevelManage& login) {
    std::string bytes = login.scriptText();
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<int>(bytes.size()),
                       &key);
    return hostkit::Files::get().writeWhole(hostkit::Files::get().writablePath() + kStoredLogin,
                                            bytes.data(), bytes.size(), 0600);
}

void LoginAccountLayer::loginFailed(hostkit::Value) {
    removeLoading();
}

// Fills a private copy of the "User" template, sends it, starts the answer timer and registers the
// reply handlers. Returns false, with nothing sent and request_ unchanged, when the template does
// not fit or the account or password is empty.
bool LoginAccountLayer::sendLogging(const std::string& nickname, const std::string& name,
                                    const std::string& password) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoC() : nullptr;
    Levels* user = templates ? templates->getLevels("User") : nullptr;
    auto request = std::make_shared<LoginRequest>();
    request->user = std::make_unique<Levels>();
    // A fresh copy per login: the template keeps no value of this one for the next.
    if (!user || !user->copy_Level(request->user.get()) ||
        request->user->changeStrValue("name", name) == 0 ||
        request->user->changeStrValue("pass", password) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    if (name.empty() || password.empty()) {
        hostkit::log("login: no account or password to send");
        return false;
    }
    // Kept for later: the nickname is needed if the server turns out to have no user record, and
    // request_ carries the record that sendNickname extends.
    nickname_ = nickname;
    password_ = password;
    request->name = name;
    request->password = password;
    request_ = request;
    config()->Sends(request->user.get(), MSG_LOGIN, name);
    armTimeout();

    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    // The handlers keep the panel until the scene's exit empties the registry.
    hostkit::RefPtr<LoginAccountLayer> panel(this);
    // The lambda captures the request by value, so this attempt's account and password stay
    // available for the comparison in onLoginReply.
    auto onLogin = [panel, request](sMap* packet) { return panel->onLoginReply(request, packet); };
    for (int id : {MSG_LOGIN_OK, MSG_LOGIN_REFUSED, MSG_LOGIN_REFUSED_QUIT, MSG_SERVER_TABLE_ANSWER,
                   MSG_LOGIN_REFUSED_HALT, MSG_LOGIN_REFUSED_OTHER})
        handlers->insert(id, onLogin);
    auto onNickname = [panel](sMap* packet) { return panel->onNicknameReply(packet); };
    for (int id : {MSG_NICKNAME_OK, MSG_NICKNAME_REFUSED, MSG_NICKNAME_REFUSED_OTHER})
        handlers->insert(id, onNickname);
    return true;
}

// Started again for each request that expects an answer, so a login with several steps gets 10 s
// for each step rather than 10 s in total.
void LoginAccountLayer::armTimeout() {
    scheduleOnce(
        kTimeoutKey, [this](float dt) { updateForCheck(dt); }, kAnswerWaitSeconds);
}

void LoginAccountLayer::cancelTimeout() {
    unschedule(kTimeoutKey);
}

void LoginAccountLayer::updateForCheck(float) {
    hostkit::log("login: no answer within 10 s");
    loginFailureReaction();
}

// Handles the login answers and the server table. It returns 1 for a handled message and -1 when
// the body is unusable; record frees the decoded body on every path that has not handed it over.
int LoginAccountLayer::onLoginReply(const std::shared_ptr<LoginRequest>& request, sMap* packet) {
    cancelTimeout();
    int id = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::unique_ptr<def> record(config()->getPack(packet, id, bodyType, replyName_));
    // A missing record is accepted only with body type 0, so a refusal that carries no body still
    // reaches the switch below.
    if (!record && bodyType != 0)
        return -1;
    switch (id) {
    case MSG_LOGIN_REFUSED:
    case MSG_LOGIN_REFUSED_OTHER:
    case MSG_LOGIN_REFUSED_QUIT:
        removeLoading();
        onePrompt(id == MSG_LOGIN_REFUSED         ? "PID_1"
                  : id == MSG_LOGIN_REFUSED_OTHER ? "PID_6"
                                                  : "PID_2");
        return 1;
    case MSG_LOGIN_REFUSED_HALT:
        onePrompt("PID_5");
        config()->setDisconnected(false);
        if (LoginScene* scene = runningLoginScene())
            scene->unscheduleAnalogMessage();
        return 1;
    case MSG_SERVER_TABLE_ANSWER: {
        // If the cast fails, table is empty and record still frees the object. If it succeeds,
        // both pointers hold the same object, so record must let go before either is destroyed.
        std::unique_ptr<sLevelManage> table(dynamic_cast<sLevelManage*>(record.get()));
        // Without the table no room could be found: the login is not complete.
        if (!table)
            return -1;
        record.release();
        config()->setAllGameSrvIPData(table.release());
        removeLoading();
        Singleton<CCSceneList>::mSingleton->witchScene(CCSceneList::SceneId_Game, false);
        return 1;
    }
    case MSG_LOGIN_OK: {
        auto* tables = dynamic_cast<sLevelManage*>(record.get());
        cPlayer* p = player();
        if (!tables || !p)
            return -1;
        // Ownership is given up only after both checks have passed; an earlier return leaves the
        // record to free the tables.
        record.release();
        p->insert(tables);
        Levels* echo = p->getLevel("playerdb", "playerdb");
        // The answer must echo the account and password that this request sent. Otherwise the
        // login starts over, so the player does not go on with another account's data.
        if (!echo || echo->getStrValue("name") != request->name ||
            echo->getStrValue("pass") != request->password) {
            hostkit::log("login: the server answered for another account");
            Singleton<CCSceneList>::mSingleton->witchScene(CCSceneList::SceneId_Login, false);
            return 1;
        }
        p->setPassword(request->password);
        // A "userdb" table means the server already knows the player, so the server table is the
        // next step. Without it the account is new and needs a nickname first.
        if (p->getTables()->getLevels("userdb") != nullptr) {
            config()->Sends(MSG_SERVER_TABLE, replyName_);
            armTimeout();
            return 1;
        }
        return sendFirstNickname();
    }
    default:
        return 1;
    }
}

// Settles the nickname of a new account. "!!!" filters down to nothing and is sent as "default",
// while a name that is too long opens the input panel. Without a nickname to start from it returns
// -1.
int LoginAccountLayer::sendFirstNickname() {
    if (nickname_.empty())
        return -1;
    nickname_ = filterNickname(nickname_);
    if (nickname_.empty())
        nickname_ = "default";
    // The size counts bytes, not characters: a Chinese character usually takes three in UTF-8, so
    // such names reach the limit sooner than Latin ones.
    if (nickname_.size() > kMaxNickname) {
        changeNickname();
        return 1;
    }
    sendNickname(nickname_);
    return 1;
}

// Reuses the login's record, which still holds the name and password, and adds the nickname as
// "pid". A second try overwrites the first value, so it can be called again after a refusal.
bool LoginAccountLayer::sendNickname(const std::string& nickname) {
    if (!request_ || request_->user->changeStrValue("pid", nickname) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    config()->Sends(request_->user.get(), MSG_NICKNAME, replyName_);
    // A server that never answers would leave the player waiting behind the overlay.
    armTimeout();
    return true;
}

int LoginAccountLayer::onNicknameReply(sMap* packet) {
    int id = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::string name;
    std::unique_ptr<def> record(config()->getPack(packet, id, bodyType, name));
    if (!record && bodyType != 0)
        return -1;
    // The timer is cancelled only once the answer has been decoded, so a body that cannot be read
    // leaves the wait running.
    cancelTimeout();
    removeLoading();
    switch (id) {
    case MSG_NICKNAME_REFUSED:
    case MSG_NICKNAME_REFUSED_OTHER:
        // An input panel opened by changeNickname is left in place, so the player can enter
        // another name and confirm again.
        onePrompt(id == MSG_NICKNAME_REFUSED ? "PID_3" : "PID_4");
        return 1;
    case MSG_NICKNAME_OK: {
        auto* table = dynamic_cast<LevelManage*>(record.get());
        cPlayer* p = player();
        if (!table || !p)
            return -1;
        record.release();
        p->insert("userdb", table);
        // Copies the account, nickname and id out of the new user record. The server table is
        // requested next, which brings a new player to the same last step as a known one.
        if (Levels* user = p->getLevel("userdb", "userdb")) {
            p->setAccount(user->getStrValue("name"));
            p->setPid(user->getStrValue("pid"));
            p->setUserId(user->getStrValue("Id"));
        }
        config()->Sends(MSG_SERVER_TABLE, name);
        armTimeout();
        return 1;
    }
    default:
        return -1;
    }
}

// Keeps digits, Latin letters, "@" and all bytes from 0x80 up, so "Li_Wei 88" becomes "LiWei88".
// Multi-byte UTF-8 characters consist only of such high bytes and pass whole. The unsigned cast
// matters: where char is signed, those bytes are negative and would fail the test.
std::string LoginAccountLayer::filterNickname(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool keep = b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                          (b >= 'a' && b <= 'z') || b == '@';
        if (keep)
            out += c;
    }
    return out;
}

// Swaps the login controls for the nickname input. The timer was cancelled when the login answer
// came in, so the player can take any time to type; it runs again once sendNickname has sent the
// choice.
void LoginAccountLayer::changeNickname() {
    removeLoading();
    setBackGroundImage("small_black.png", 150);
    loginPicture_->setVisible(false);
    loginButton_->setVisible(false);
    hostkit::Node* root = hostkit::LayoutLoader::load("Login06.csb");
    hostkit::Node* layout = root ? root->childByTag(5) : nullptr;
    hostkit::Node* input = layout ? layout->childByName("input") : nullptr;
    hostkit::Node* holder = input ? input->childByName("Image_96") : nullptr;
    nicknameField_ =
        holder ? dynamic_cast<hostkit::TextField*>(holder->childByName("nameStr")) : nullptr;
    nicknameOk_ = layout ? dynamic_cast<hostkit::Button*>(layout->findByName("btnOK")) : nullptr;
    nicknameDice_ =
        layout ? dynamic_cast<hostkit::Button*>(layout->findByName("btnRand")) : nullptr;
    // The three fields are set back to null together, so a layout that only partly matches leaves
    // no pointer into a panel that was not added.
    if (!nicknameField_ || !nicknameOk_ || !nicknameDice_) {
        nicknameField_ = nullptr;
        nicknameOk_ = nicknameDice_ = nullptr;
        showInternalFault(__LINE__, __FILE__);
        return;
    }
    add(root, 10);
    nicknameOk_->setPressedZoom(true);
    nicknameOk_->setClickHandler([this](hostkit::Ref* sender) { okCallback(sender); });
    nicknameDice_->setPressedZoom(true);
    nicknameDice_->setClickHandler([this](hostkit::Ref* sender) { randCallBack(sender); });
}

void LoginAccountLayer::okCallback(hostkit::Ref*) {
    // Typed text goes through the same filter as a WeChat nickname: the record text cannot
    // carry the characters it drops.
    const std::string typed = filterNickname(nicknameField_->text());
    // A name that is empty after filtering or too long is not sent or shortened; the field is
    // cleared and the panel waits for another one.
    if (typed.empty() || typed.size() > kMaxNickname) {
        nicknameField_->setText("");
        return;
    }
    nickname_ = typed;
    sendNickname(nickname_);
}

void LoginAccountLayer::randCallBack(hostkit::Ref*) {}

// Called from Java through its JNI name, which must match the Java class and method exactly. The
// flag is cleared before the scene check, so loginWith can see it even when there is no scene to
// show the prompt in.
extern "C" void Java_org_hostkit_cpp_CommonNative_responseWXNotInstalled(hostkit::JavaEnv*,
                                                                         hostkit::JavaClass) {
    LoginAccountLayer::isWxinstall = false;
    if (!runningScene())
        return;
    removeLoading();
    LoginAccountLayer::showNamedPrompt(LoginAccountLayer::kNoWeChatPrompt, "Error_11");
}
