#pragma once
// Scene 1: the first scene after start-up and the one every failure returns to. Its first entry
// runs the resource update check, then loads the login configuration and shows the notices and
// the account panel; later entries go straight to the account panel. It connects to the login
// server when the panel asks, and runs its own message pump only while a login is under way.
// Main thread; the connect blocks it until it succeeds or fails.

#include "Function/FileDonwCheck.h"
#include "GUI/Base/VXScene.h"
#include "hostkit/scene/Events.h"

#include <memory>
#include <string>
#include <vector>

class Levels;
class LoginAccountLayer;
class UpdateLayer;

class LoginScene : public VX::VXScene {
public:
    // The voice SDK's application key and the package name it is given.
    static void setVoiceKeys(const std::string& appKey, const std::string& packageName);

    LoginScene();
    ~LoginScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void AnalogMessage(float dt) override;
    // The Android back key closes an open prompt, else asks whether to quit.
    virtual void onKeyReleased(int keyCode, hostkit::Node* target);

    // Starts the update check; 0 when the checker cannot start.
    int LoggingUpdate();
    void sUpdate(FileDonwCheck::DonwRet code);
    // Loads the login configuration and shows the panels; 0 when a file is missing.
    int LoggingConnect();
    // Connects to the login server of "Server.ini"; 0 when there is none or it fails.
    int OnLoggingSrv();
    int LoggingSrv(const std::string& host, int port);
    void scheduleAnalogMessage();
    void unscheduleAnalogMessage();
    void reConnectFail();
    void mOK(int type);
    void enableKeyboard();
    void receiveAppEnterForeground(hostkit::CustomEvent& event);
    void receiveAppEnterBackground(hostkit::CustomEvent& event);

    // The local address to report: the first entry longer than 15 characters (an IPv6
    // address), else the last entry, else "127.0.0.1".
    static std::string pickLocalAddress(const std::vector<std::string>& addresses);

    LoginAccountLayer* getAccountPanel() const { return account_; }
    UpdateLayer* getUpdatePanel() const { return update_; }
    FileDonwCheck* getUpdateChecker() const { return checker_; }
    Levels* getLoginServer() const { return loginServer_.get(); }
    hostkit::Node* getLayoutRoot() const { return layoutRoot_; }
    bool isPumping() const { return isScheduled(kPumpKey); }

private:
    void showUpdateFailure();

    hostkit::Node* layoutRoot_ = nullptr;
    LoginAccountLayer* account_ = nullptr;
    UpdateLayer* update_ = nullptr;
    std::unique_ptr<Levels> loginServer_;
    FileDonwCheck* checker_ = nullptr;
    hostkit::ListenerId foreground_ = 0;
    hostkit::ListenerId background_ = 0;
};
