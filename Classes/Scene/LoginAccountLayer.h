#pragma once
// The account panel of the login scene: one login button that re-uses the stored WeChat login,
// else the test account of the "freeID" script, else a typed account, else WeChat; the login
// chain with the login server (1000, the player tables, the first-login nickname, the
// game-server table) that ends in the game scene; the agreement and about dialogs, the nickname
// panel and the prompt after a lost connection. Main thread.

#include "GUI/Base/VXLayer.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Widget.h"

#include <memory>
#include <string>

class Levels;
class LevelManage;
class sLevelManage;
class sMap;

namespace hostkit {
class Button;
class Image;
class TextField;
} // namespace hostkit

class LoginAccountLayer : public VX::VXLayer {
public:
    // Names of the prompts of the login road; one of each at a time over the running scene.
    static constexpr const char* kClosePrompt = "ClOSE";
    static constexpr const char* kNoNetPrompt = "NOTNET";
    static constexpr const char* kNoWeChatPrompt = "WXNotInstalled";
    static constexpr int kNamedPromptType = 777777;
    static constexpr const char* kStoredLogin = "Information.txt";
    // The longest nickname the server takes, in bytes.
    static constexpr size_t kMaxNickname = 24;

    // Cleared when Java reports that WeChat is missing; set again after each WeChat attempt.
    static bool isWxinstall;

    LoginAccountLayer();
    ~LoginAccountLayer() override;

    bool init() override;
    void onExit() override;
    void BindEvent() override;

    void Login(hostkit::Ref* sender, hostkit::TouchPhase phase);
    // Signs in again with the stored WeChat login, when there is one; the value is ignored.
    void reLogin(hostkit::Value value);
    // The WeChat profile ("nickname", "headimgurl", "openid", "unionid", "sex").
    void loginSucceed(hostkit::Value value);
    void loginFailed(hostkit::Value value);
    // Sends the login request 1000 and registers the reply handlers; false, with nothing sent,
    // when the template is missing or the name or password is empty.
    bool sendLogging(const std::string& nickname, const std::string& name,
                     const std::string& password);
    void changeNickname();
    void okCallback(hostkit::Ref* sender);
    void randCallBack(hostkit::Ref* sender);
    // The 10 s wait for an answer has run out.
    void updateForCheck(float dt);
    // Stores the WeChat login: scrambled with the file key in memory and written once, readable
    // by the application only.
    bool Encryptfile(const LevelManage& login);
    void hideLoginButton();
    void SelectAgreeMent(hostkit::Ref* sender, hostkit::CheckEvent event);
    void Agreement(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onAbout(hostkit::Ref* sender);

    // "CloseSocket" set and flushed, the requested-close flag, and the login scene again; the
    // next account panel then shows "NO_24".
    static void loginFailureReaction();
    // Keeps letters, digits, "@" and the bytes of multi-byte characters; drops spaces,
    // punctuation and control bytes, which would break the record text.
    static std::string filterNickname(const std::string& text);
    // A one-button prompt of the named type without title, unless one of that name is open
    // over the running scene; null when none was opened.
    static hostkit::Node* showNamedPrompt(const std::string& name, const std::string& textKey);
    // The avatar addresses for test accounts and for a WeChat login without avatar.
    static void setDefaultAvatars(const std::string& account, const std::string& weChat);
    static const std::string& defaultAvatar();
    static const std::string& defaultWeChatAvatar();

    hostkit::Button* getLoginButton() const { return loginButton_; }
    hostkit::Button* getGuestButton() const { return guestButton_; }
    hostkit::CheckBox* getAgreementBox() const { return agreement_; }
    const std::string& getNickname() const { return nickname_; }

private:
    struct LoginRequest;

    // The login path of the button's tag (1000 login, 1001 guest).
    void loginWith(int tag);
    // Connects through the running login scene; false after the failure reaction.
    bool connectToLoginServer();
    // Reads the stored login and signs in with it. False when there is none that reads (a
    // damaged one is deleted, so the next press takes the other paths).
    bool reLoginFromFile();
    int onLoginReply(const std::shared_ptr<LoginRequest>& request, sMap* packet);
    int onNicknameReply(sMap* packet);
    // The first-login nickname rules; the handler result.
    int sendFirstNickname();
    bool sendNickname(const std::string& nickname);
    void armTimeout();
    void cancelTimeout();
    void showLostConnectionPrompt();

    hostkit::CheckBox* agreement_ = nullptr;
    hostkit::Button* loginButton_ = nullptr;
    hostkit::Button* guestButton_ = nullptr;
    hostkit::Button* nicknameOk_ = nullptr;
    hostkit::Button* nicknameDice_ = nullptr;
    hostkit::TextField* accountField_ = nullptr;
    hostkit::TextField* passwordField_ = nullptr;
    hostkit::TextField* nicknameField_ = nullptr;
    hostkit::Node* loginPicture_ = nullptr;
    std::string weChatNickname_;
    std::string headUrl_;
    std::string nickname_;
    std::string password_;
    std::string sex_;
    std::string replyName_;
    // The request of the running login: its own copy of the "User" template, so no value of an
    // earlier login can travel with it.
    std::shared_ptr<LoginRequest> request_;
};

// Java's report that WeChat is not installed (on the engine's main thread).
extern "C" void Java_org_hostkit_cpp_CommonNative_responseWXNotInstalled(hostkit::JavaEnv* env,
                                                                         hostkit::JavaClass cls);
