#pragma once
// What the login tests share: the stand-in servers, an update server on loopback that finds the
// sample pack up to date, the configuration pointed at both, and the login scene run from its
// first entry; helpers to tap through the account panel and wait for the link's answers.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTToolsEncrypt.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "PackScene.h"
#include "Scene/LoginAccountLayer.h"
#include "Scene/LoginScene.h"
#include "Scene/NoticeLayer.h"
#include "ScriptFile.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace logintest {

// A script file as the game stores one: CR LF line ends, "[OVER]" last, scrambled.
using e2etest::scriptBytes;

// "Server.ini" naming the login server at port, with two notice lines.
inline std::string serverIni(int port, const std::string& version = "1.0.0") {
    return "[Ver]\nVer=" + version +
           ";\n[end]\n[WinNew]\nWin=0;\n[end]\n[androidNew]\nandroid=0;\nFileSize=0;\n[end]\n"
           "[IosNew]\nIOS=0;\n[end]\n[android]\n[end]\n[Notice]\ntext1=Welcome.;\n"
           "text2=Rooms for two to four players.;\n[end]\n[Logging]\nIpv4=127.0.0.1;\nIpv6=0;\n"
           "port=" +
           std::to_string(port) + ";\n[end]\n";
}

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton<cAutoFun>::mSingleton->clear();
        hostkit::Settings::get().setBool("CloseSocket", false);
        hostkit::Settings::get().flush();
        LoginAccountLayer::isWxinstall = true;
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [this] {
            game_ = hostkit::create<e2etest::PackScene>();
            return game_;
        });
        servers_ = std::make_unique<localserver::LocalServers>(options_);
        std::string error;
        ASSERT_TRUE(servers_->start(&error)) << error;
        update_.answer("/Server.ini", 200, scriptBytes(serverIni(servers_->loginPort())),
                       "application/octet-stream");
        pointConfigAt(update_.url("/Server.ini"));
        putServerIni(servers_->loginPort());
    }
    void TearDown() override {
        config_.clear();
        servers_->stop();
        Singleton<cAutoFun>::mSingleton->clear();
        XMessagebox::destroyInstance();
        db_.setDialogRoot(nullptr);
    }

    // The pack's "Config" group with the update server's address.
    void pointConfigAt(const std::string& url) {
        Levels* shipped = db_.getAutoSpript("Config")->getLevels("Config");
        auto* group = new Levels();
        ASSERT_TRUE(shipped->copy_Level(group));
        group->changeStrValue("Server", url);
        configScript_ = std::make_unique<LevelManage>();
        configScript_->insert("Config", group);
        ASSERT_EQ(config_.setConfig(configScript_.get()), 1);
    }
    // The local "Server.ini" the update check keeps in the writable folder.
    void putServerIni(int port) {
        const std::string bytes = scriptBytes(serverIni(port));
        ASSERT_TRUE(hostkit::Files::get().writeWhole("Server.ini", bytes.data(), bytes.size()));
    }
    // The test account of "freeID" ("0": none, the typed account is used).
    void setTestAccount(const std::string& account, const std::string& password = "x") {
        Levels* id = db_.getAutoSpript("freeID")->getLevels("ID");
        ASSERT_NE(id, nullptr);
        id->changeStrValue("OpenID", account);
        id->changeStrValue("Pass", password);
    }
    void addAccount(const std::string& account, const std::string& password,
                    const std::string& nickname) {
        localserver::AccountInfo info;
        info.account = account;
        info.password = password;
        info.nickname = nickname;
        info.cards = 5;
        servers_->addAccount(info);
    }

    // The first entry of the login scene, until its account panel shows.
    void enterLoginScene() {
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        driver_.step();
        // The update check's answer comes from the network worker.
        ASSERT_TRUE(hktest::stepUntil(driver_, [this] { return panel() != nullptr; }));
        // The notices stand over the account panel until the player closes them.
        if (noticePanel()) {
            ASSERT_TRUE(driver_.tapNode("queding"));
            driver_.step();
            ASSERT_EQ(noticePanel(), nullptr);
        }
    }
    NoticeLayer* noticePanel() const {
        LoginScene* scene = loginScene();
        if (!scene)
            return nullptr;
        for (hostkit::Node* child : scene->children())
            if (auto* notice = dynamic_cast<NoticeLayer*>(child))
                return notice;
        return nullptr;
    }
    LoginScene* loginScene() const { return dynamic_cast<LoginScene*>(driver_.scene()); }
    LoginAccountLayer* panel() const {
        LoginScene* scene = loginScene();
        return scene ? scene->getAccountPanel() : nullptr;
    }
    bool atGameScene() const { return game_ != nullptr && driver_.scene() == game_; }
    // Frames without time until pred holds: the answers travel through the link's threads
    // meanwhile. A real-time bound only a fault reaches.
    bool pumpUntil(const std::function<bool()>& pred) { return driver_.pumpUntil(pred); }
    void tapLogin() {
        ASSERT_TRUE(driver_.tapNode("denglu"));
        driver_.step();
    }
    // The open prompt's text, "" when none is open over the running scene.
    std::string promptText() const {
        hostkit::Scene* scene = driver_.scene();
        auto* prompt =
            scene ? dynamic_cast<GamePromptLayer*>(scene->childByTag(GamePromptLayer::kPromptTag))
                  : nullptr;
        return prompt ? prompt->getContentText()->text() : "";
    }
    hostkit::Node* namedChild(const std::string& name) const {
        hostkit::Scene* scene = driver_.scene();
        return scene ? scene->childByName(name) : nullptr;
    }
    bool loadingShown() const {
        hostkit::Scene* scene = driver_.scene();
        return scene && scene->childByTag(LoadingLayer::kLoadingTag) != nullptr;
    }
    std::string text(const std::string& key) { return db_.getText2(key, "Text_China"); }
    // The packets of that id the login server got.
    std::vector<localserver::Packet> sent(int id) const {
        std::vector<localserver::Packet> out;
        for (const auto& r : servers_->received())
            if (r.server == localserver::kLoginServer && r.packet.id == id)
                out.push_back(r.packet);
        return out;
    }
    static std::unique_ptr<Levels> fields(const localserver::Packet& p) {
        auto out = std::make_unique<Levels>();
        out->setBuffer(p.body.c_str(), BUFFER_TEXT);
        return out;
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    CCConfig config_;
    DBConfig db_;
    CCSceneList scenes_;
    cPlayer player_;
    localserver::ServerOptions options_;
    std::unique_ptr<localserver::LocalServers> servers_;
    hktest::HttpTestServer update_;
    std::unique_ptr<LevelManage> configScript_;
    hostkit::Scene* game_ = nullptr;
};

} // namespace logintest
