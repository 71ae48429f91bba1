#pragma once
// Signs "ann" in on the stand-in login server through the game's own link, as the account panel
// does, for the lobby tests that start from a logged-in player.

#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/Singleton.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lobbytest {

// Runs the login scene, connects, sends 1000 and takes the 1002 answer into the player.
// `token` gets the answer's packet name, which later requests of the chain carry.
inline bool logInAnn(hktest::FrameDriver& driver, CCSceneList& scenes, CCConfig& config,
                     cPlayer& player, uint16_t loginPort, std::string* token = nullptr) {
    scenes.witchScene(CCSceneList::SceneId_Login, false);
    driver.step();
    config.setRequestedClose(true);
    if (config.CilentOL("127.0.0.1", loginPort) == nullptr) {
        ADD_FAILURE() << "no connection to the login server";
        return false;
    }
    std::string name;
    bool loggedIn = false;
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    handlers.insert(MSG_LOGIN_OK, [&](sMap* packet) {
        player.insert(dynamic_cast<sLevelManage*>(config.getPack(packet, name)));
        loggedIn = true;
        return 1;
    });
    Levels login;
    login.insert("name", "ann");
    login.insert("pass", "pw-ann");
    const bool sent = config.Sends(&login, MSG_LOGIN, "ann") == 1;
    const bool answered = sent && driver.pumpUntil([&] { return loggedIn; });
    // The handler holds this frame's locals.
    handlers.erase(MSG_LOGIN_OK);
    if (!answered) {
        ADD_FAILURE() << (sent ? "no login answer" : "the login was not sent");
        return false;
    }
    if (token != nullptr)
        *token = name;
    return true;
}

// Asks the login server for the game-server table (1003) with the login's token and keeps the
// 1004 answer in the configuration, as the login chain does.
inline bool takeServerTable(hktest::FrameDriver& driver, CCConfig& config,
                            const std::string& token) {
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    bool answered = false;
    handlers.insert(MSG_SERVER_TABLE_ANSWER, [&](sMap* packet) {
        config.setAllGameSrvIPData(dynamic_cast<sLevelManage*>(config.getPack(packet)));
        answered = true;
        return 1;
    });
    const bool sent = config.Sends(MSG_SERVER_TABLE, token) == 1;
    const bool done = sent && driver.pumpUntil([&] { return answered; });
    // The handler holds this frame's locals.
    handlers.erase(MSG_SERVER_TABLE_ANSWER);
    if (!done)
        ADD_FAILURE() << (sent ? "no server table" : "the server-table request was not sent");
    return done;
}

} // namespace lobbytest
