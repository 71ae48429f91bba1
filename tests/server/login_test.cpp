// The login server: the login chain, the game-server table and the hall requests.
#include "ServerFixture.h"

using namespace servertest;
using localserver::AccountInfo;
using localserver::kLoginServer;

namespace {

class LoginServer : public ServerFixture {};

} // namespace

TEST_F(LoginServer, FirstLoginAsksForANicknameThenGivesTheTable) {
    startServers();
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    client.account = "newbie";
    ASSERT_TRUE(client.send(1000, "newbie", "name,newbie,pass,secret,pid,0"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, 1002);
    EXPECT_EQ(a.value("playerdb", "playerdb", "binding"), "0");
    EXPECT_EQ(a.managers()->getLevels("userdb"), nullptr);
    const std::string token = a.name;
    EXPECT_FALSE(token.empty());

    // Refused nicknames leave the panel open for another try.
    AccountInfo other;
    other.account = "other";
    other.password = "x";
    other.nickname = "Taken";
    servers_->addAccount(other);
    for (auto [nick, id] : {std::pair<const char*, int>{"Taken", 1103},
                            {"ThisNicknameIsFarTooLongToBeShown", 1102},
                            {"a:b", 1102}}) {
        ASSERT_TRUE(client.send(1100, token, std::string("name,newbie,pass,secret,pid,") + nick));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id) << nick;
    }
    ASSERT_TRUE(client.send(1100, token, "name,newbie,pass,secret,pid,Newbie"));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, 1101);
    for (const char* key :
         {"name", "pid", "Id", "Gold", "Card", "TotalPoint", "SeatPos", "roomNumber", "RoomMode"})
        EXPECT_FALSE(a.value("userdb", key).empty()) << key;
    EXPECT_EQ(a.value("userdb", "pid"), "Newbie");
    EXPECT_EQ(a.value("userdb", "SeatPos"), "-1");
    EXPECT_EQ(a.value("userdb", "Gold"), "1000");

    ASSERT_TRUE(client.send(1003, a.name));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, 1004);
    // One manager per table size, one group per server, named by its prefix.
    for (int mode = 2; mode <= 4; ++mode) {
        const std::string type = "G13_Corvell_" + std::to_string(mode - 1);
        for (int server = 0; server < servers_->gameServerCount(); ++server) {
            const std::string prefix = localserver::LocalServers::roomPrefix(server, mode);
            EXPECT_EQ(a.value(type, prefix, "IPv4"), "127.0.0.1");
            EXPECT_EQ(a.value(type, prefix, "PORT"), std::to_string(servers_->gamePort(server)));
            EXPECT_EQ(a.value(type, prefix, "GameType"), type);
            EXPECT_EQ(a.value(type, prefix, "GameRoom").substr(0, 2), prefix);
        }
    }
    EXPECT_EQ(servers_->account("newbie")->nickname, "Newbie");
}

TEST_F(LoginServer, ReturningPlayerAndTheRefusals) {
    localserver::ServerOptions options;
    options.openRegistration = false;
    startServers(options);
    AccountInfo known;
    known.account = "ann";
    known.password = "pw";
    known.nickname = "Ann";
    known.gold = 50;
    known.cards = 4;
    servers_->addAccount(known);
    AccountInfo blocked = known;
    blocked.account = "bob";
    blocked.nickname = "Bob";
    blocked.blocked = true;
    servers_->addAccount(blocked);

    RawClient client;
    hallLogin(client, "ann", "pw", "");
    struct Case {
        const char* body;
        int answer;
    };
    for (const Case& c : {Case{"name,ann,pass,wrong", 1001}, Case{"name,nobody,pass,pw", 1001},
                          Case{"name,bob,pass,pw", 1006}}) {
        RawClient other;
        ASSERT_TRUE(other.connect(servers_->loginPort()));
        ASSERT_TRUE(other.send(1000, "x", c.body));
        Answer a;
        ASSERT_TRUE(other.receive(a));
        EXPECT_EQ(a.id, c.answer) << c.body;
    }
    // The returning player's answer carries the whole userdb group.
    RawClient again;
    ASSERT_TRUE(again.connect(servers_->loginPort()));
    ASSERT_TRUE(again.send(1000, "ann", "name,ann,pass,pw"));
    Answer a;
    ASSERT_TRUE(again.receive(a));
    ASSERT_EQ(a.id, 1002);
    EXPECT_EQ(a.value("userdb", "userdb", "pid"), "Ann");
    EXPECT_EQ(a.value("userdb", "userdb", "Gold"), "50");
    EXPECT_EQ(a.value("userdb", "userdb", "Card"), "4");
    EXPECT_EQ(a.value("userdb", "userdb", "TotalRoundPoint"), "0");
    // 1003 on a connection that never logged in gets nothing; the ping still answers.
    RawClient stranger;
    ASSERT_TRUE(stranger.connect(servers_->loginPort()));
    ASSERT_TRUE(stranger.send(1003, "T1"));
    std::vector<int> before;
    ASSERT_TRUE(stranger.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
}

TEST_F(LoginServer, MaintenanceAnswers1005) {
    localserver::ServerOptions options;
    options.maintenance = true;
    startServers(options);
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    ASSERT_TRUE(client.send(1000, "ann", "name,ann,pass,pw"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, 1005);
}

TEST_F(LoginServer, HallRequests) {
    startServers();
    RawClient client;
    hallLogin(client, "ann", "pw", "Ann");
    Answer a;

    // Ping.
    ASSERT_TRUE(client.send(1400000, "ann"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, 1400001);

    // A game server to create on, for each type; an unknown type has none.
    ASSERT_TRUE(client.send(1200, "ann", "GameType,G13_Corvell_2"));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, 1201);
    EXPECT_EQ(a.value("GameType"), "G13_Corvell_2");
    EXPECT_EQ(a.value("IPv4"), "127.0.0.1");
    EXPECT_EQ(a.value("GameRoom").substr(0, 1), "2");
    ASSERT_TRUE(client.send(1200, "ann", "GameType,G13_Corvell_9"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, 1202);

    // No held room.
    ASSERT_TRUE(client.send(99996, "ann"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, 99994);

    // Payment checks: nothing, then a credit collected once.
    for (int id : {103000, 102000}) {
        ASSERT_TRUE(client.send(id, "ann"));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id + 2);
        ASSERT_TRUE(servers_->creditPending("ann", 300));
        ASSERT_TRUE(client.send(id, "ann"));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id + 1);
        EXPECT_EQ(a.value("recharge"), "300");
    }
    EXPECT_EQ(servers_->account("ann")->gold, 1600);

    // Invitation codes: unknown, own, a referrer's (with the gift), then already bound.
    RawClient referrer;
    hallLogin(referrer, "ref", "pw", "Ref");
    const std::string refId = servers_->account("ref")->userId;
    const std::string ownId = servers_->account("ann")->userId;
    const int cards = servers_->account("ann")->cards;
    for (auto [code, id] : {std::pair<std::string, int>{"999999", 101002},
                            {ownId, 101004},
                            {refId, 101001},
                            {refId, 101004}}) {
        ASSERT_TRUE(client.send(101000, "ann", "binding," + code));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id) << code;
    }
    EXPECT_EQ(servers_->account("ann")->cards, cards + 3);
    EXPECT_EQ(servers_->account("ann")->binding, refId);

    // The background keep-alive gets no answer.
    ASSERT_TRUE(client.send(99997, "NULL"));
    std::vector<int> before;
    ASSERT_TRUE(client.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(servers_->receivedCount(kLoginServer, 99997), 1u);
}

TEST_F(LoginServer, HallRequestsNeedALoginOnTheConnection) {
    startServers();
    ASSERT_TRUE(servers_->creditPending("ann", 1) == false);
    RawClient owner;
    hallLogin(owner, "ann", "pw", "Ann");
    ASSERT_TRUE(servers_->creditPending("ann", 100));
    // A connection naming the account in its packets but never logged in collects nothing.
    RawClient stranger;
    ASSERT_TRUE(stranger.connect(servers_->loginPort()));
    stranger.account = "ann";
    for (int id : {103000, 102000, 101000, 1200, 99996})
        ASSERT_TRUE(stranger.send(id, "ann", id == 1200 ? "GameType,G13_Corvell_1" : ""));
    std::vector<int> before;
    ASSERT_TRUE(stranger.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(servers_->account("ann")->pendingCredit, 100);
}
