#pragma once
// Stand-in servers started in the test process, and the login steps every test needs.

#include "RawClient.h"
#include "localserver/LocalServers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace servertest {

class ServerFixture : public ::testing::Test {
protected:
    void startServers(localserver::ServerOptions options = {});
    void TearDown() override;

    // The login chain on the login server for a returning player (nickname given) or a new one.
    void hallLogin(RawClient& client, const std::string& account, const std::string& password,
                   const std::string& nickname);
    // The game-server login (1000 -> 1002) on game server `server`.
    void gameLogin(RawClient& client, const std::string& account, int server = 0);
    // An account with a nickname and a game-server login.
    void player(RawClient& client, const std::string& account, int server = 0);
    // Creates a room on the client's game server; the room number.
    std::string createRoom(RawClient& client, int mode, int rounds = 10);
    // Joins; the 10301 answer.
    void joinRoom(RawClient& client, const std::string& room, int mode, Answer& answer);
    // Sends ready until the deal arrives; the 20005 answer.
    void readyUntilDeal(RawClient& client, Answer& deal);
    // A legal arrangement of a deal, as a 20006 body.
    static std::string arrangementOf(const Answer& deal, bool reversed = false);

    std::unique_ptr<localserver::LocalServers> servers_;
};

} // namespace servertest
