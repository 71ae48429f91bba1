// The login server: the login chain, the game-server table and the hall requests.
#include "CilentComm/SocketClient/MessageIds.h"
#include "ServerFixture.h"

using namespace servertest;
using localserver::AccountInfo;
using localserver::kLoginServer;

namespace {

// These tests send raw packets to the login port and check the answers against the accounts the
// servers keep. hallLogin is used where the login itself is not being tested.
class LoginServer : public ServerFixture {};

} // namespace

TEST_F(LoginServer, FirstLoginAsksForANicknameThenGivesTheTable) {
    startServers();
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    client.account = "newbie";
    ASSERT_TRUE(client.send(MSG_LOGIN, "newbie", "name,newbie,pass,secret,pid,0"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_LOGIN_OK);
    // A binding of 0 means no invitation code has been bound yet; binding one later puts the
    // referrer's user id here.
    EXPECT_EQ(a.value("playerdb", "playerdb", "binding"), "0");
    // The missing userdb manager is how a client learns that it must choose a nickname, and
    // hallLogin branches on the same sign.
    EXPECT_EQ(a.managers()->getLevels("userdb"), nullptr);
    // Copied out because the next receive overwrites the answer.
    const std::string token = a.name;
    EXPECT_FALSE(token.empty());

    // Refused nicknames leave the panel open for another try.
    AccountInfo other;
    other.account = "other";
    other.password = "x";
    other.nickname = "Taken";
    servers_->addAccount(other);
    // A nickname held by another account gets its own id. One that is too long (33 characters
    // here) or contains a colon gets the general refusal. All three tries use the same token, so a
    // refusal does not spend it.
    for (auto [nick, id] : {std::pair<const char*, int>{"Taken", MSG_NICKNAME_REFUSED_OTHER},
                            {"ThisNicknameIsFarTooLongToBeShown", MSG_NICKNAME_REFUSED},
                            {"a:b", MSG_NICKNAME_REFUSED}}) {
        ASSERT_TRUE(
            client.send(MSG_NICKNAME, token, std::string("name,newbie,pass,secret,pid,") + nick));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id) << nick;
    }
    ASSERT_TRUE(client.send(MSG_NICKNAME, token, "name,newbie,pass,secret,pid,Newbie"));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_NICKNAME_OK);
    for (const char* key :
         {"name", "pid", "Id", "Gold", "Card", "TotalPoint", "SeatPos", "roomNumber", "RoomMode"})
        EXPECT_FALSE(a.value("userdb", key).empty()) << key;
    EXPECT_EQ(a.value("userdb", "pid"), "Newbie");
    // A SeatPos of -1 means the player is not seated; seat numbers start at 0.
    EXPECT_EQ(a.value("userdb", "SeatPos"), "-1");
    // A new account starts with 1000 gold, which the sum in HallRequests also builds on.
    EXPECT_EQ(a.value("userdb", "Gold"), "1000");

    // The table request carries the name from the nickname answer, not the earlier login token.
    ASSERT_TRUE(client.send(MSG_SERVER_TABLE, a.name));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_SERVER_TABLE_ANSWER);
    // One manager per table size, one group per server, named by its prefix.
    for (int mode = 2; mode <= 4; ++mode) {
        // The type number is one below the table size: size 2 gives G13_Corvell_1 and size 4 gives
        // G13_Corvell_3.
        const std::string type = "G13_Corvell_" + std::to_string(mode - 1);
        for (int server = 0; server < servers_->gameServerCount(); ++server) {
            const std::string prefix = localserver::LocalServers::roomPrefix(server, mode);
            EXPECT_EQ(a.value(type, prefix, "IPv4"), "127.0.0.1");
            EXPECT_EQ(a.value(type, prefix, "PORT"), std::to_string(servers_->gamePort(server)));
            EXPECT_EQ(a.value(type, prefix, "GameType"), type);
            // The prefix is two characters long and depends on both server and table size, so the
            // start of a room number tells which server holds it.
            EXPECT_EQ(a.value(type, prefix, "GameRoom").substr(0, 2), prefix);
        }
    }
    EXPECT_EQ(servers_->account("newbie")->nickname, "Newbie");
}

TEST_F(LoginServer, ReturningPlayerAndTheRefusals) {
    localserver::ServerOptions options;
    // With registration closed, an unknown account is refused instead of being created by its
    // first login, which the "nobody" case relies on.
    options.openRegistration = false;
    startServers(options);
    AccountInfo known;
    known.account = "ann";
    known.password = "pw";
    known.nickname = "Ann";
    known.gold = 50;
    known.cards = 4;
    servers_->addAccount(known);
    // The copy keeps the password "pw", so bob's login below is refused for the block alone and
    // not for a wrong password.
    AccountInfo blocked = known;
    blocked.account = "bob";
    blocked.nickname = "Bob";
    blocked.blocked = true;
    servers_->addAccount(blocked);

    RawClient client;
    // The nickname can be empty: ann already has one, so the answer carries userdb and hallLogin
    // skips the nickname step.
    hallLogin(client, "ann", "pw", "");
    struct Case {
        const char* body;
        int answer;
    };
    // A wrong password and an unknown account get the same id, so the answer doesn't tell which it
    // was; a blocked account gets a different one.
    for (const Case& c : {Case{"name,ann,pass,wrong", MSG_LOGIN_REFUSED},
                          Case{"name,nobody,pass,pw", MSG_LOGIN_REFUSED},
                          Case{"name,bob,pass,pw", MSG_LOGIN_REFUSED_OTHER}}) {
        // Each case gets a fresh connection, so nothing carries over from the refusal before it.
        RawClient other;
        ASSERT_TRUE(other.connect(servers_->loginPort()));
        ASSERT_TRUE(other.send(MSG_LOGIN, "x", c.body));
        Answer a;
        ASSERT_TRUE(other.receive(a));
        EXPECT_EQ(a.id, c.answer) << c.body;
    }
    // The returning player's answer carries the whole userdb group.
    RawClient again;
    ASSERT_TRUE(again.connect(servers_->loginPort()));
    ASSERT_TRUE(again.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    Answer a;
    ASSERT_TRUE(again.receive(a));
    ASSERT_EQ(a.id, MSG_LOGIN_OK);
    // The nickname is returned under pid, the same field it is sent in when it is chosen.
    EXPECT_EQ(a.value("userdb", "userdb", "pid"), "Ann");
    EXPECT_EQ(a.value("userdb", "userdb", "Gold"), "50");
    EXPECT_EQ(a.value("userdb", "userdb", "Card"), "4");
    EXPECT_EQ(a.value("userdb", "userdb", "TotalRoundPoint"), "0");
    // 1003 on a connection that never logged in gets nothing; the ping still answers.
    RawClient stranger;
    ASSERT_TRUE(stranger.connect(servers_->loginPort()));
    ASSERT_TRUE(stranger.send(MSG_SERVER_TABLE, "T1"));
    std::vector<int> before;
    ASSERT_TRUE(stranger.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
}

// An account becomes a group and manager name in the seat records, hands and scores other
// players get, and a field of the room's result text: a name the record text cannot carry
// there is refused at registration, so it cannot break the answers of a whole room.
TEST_F(LoginServer, AccountNamesTheRecordTextCannotCarryAreRefused) {
    startServers();
    // Each name holds one separator of the record text, and the last consists of nothing else.
    // Registration is open here, so the name is the only reason for a refusal.
    for (const char* name : {"a=b", "c:d", "e}f", "g^h", "="}) {
        RawClient client;
        ASSERT_TRUE(client.connect(servers_->loginPort()));
        ASSERT_TRUE(client.send(MSG_LOGIN, "x", std::string("name,") + name + ",pass,pw"));
        Answer a;
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, MSG_LOGIN_REFUSED) << name;
        // A refusal must leave no account behind, or the name could still reach other players'
        // records.
        EXPECT_FALSE(servers_->account(name).has_value()) << name;
    }
    RawClient fine;
    ASSERT_TRUE(fine.connect(servers_->loginPort()));
    // Underscore, hyphen, dot, at sign, digits and capitals stay allowed, so the check is no
    // stricter than the cases above need.
    ASSERT_TRUE(fine.send(MSG_LOGIN, "x", "name,o_Xy-9.z@w,pass,pw"));
    Answer a;
    ASSERT_TRUE(fine.receive(a));
    EXPECT_EQ(a.id, MSG_LOGIN_OK);
}

TEST_F(LoginServer, MaintenanceAnswers1005) {
    localserver::ServerOptions options;
    options.maintenance = true;
    startServers(options);
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    ASSERT_TRUE(client.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    // With the default options the same login would register ann and succeed, so the halt answer
    // comes from the maintenance option alone.
    EXPECT_EQ(a.id, MSG_LOGIN_REFUSED_HALT);
}

TEST_F(LoginServer, HallRequests) {
    startServers();
    RawClient client;
    hallLogin(client, "ann", "pw", "Ann");
    Answer a;

    // Ping.
    ASSERT_TRUE(client.send(MSG_PING, "ann"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_PING_ANSWER);

    // A game server to create on, for each type; an unknown type has none.
    ASSERT_TRUE(client.send(MSG_CREATE_SERVER, "ann", "GameType,G13_Corvell_2"));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_CREATE_SERVER_OK);
    EXPECT_EQ(a.value("GameType"), "G13_Corvell_2");
    EXPECT_EQ(a.value("IPv4"), "127.0.0.1");
    // The first digit of the room number follows the type number, 2, and not the table size, which
    // is 3 for this type.
    EXPECT_EQ(a.value("GameRoom").substr(0, 1), "2");
    // The types run from G13_Corvell_1 to G13_Corvell_3, so 9 matches no server.
    ASSERT_TRUE(client.send(MSG_CREATE_SERVER, "ann", "GameType,G13_Corvell_9"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_CREATE_SERVER_NONE);

    // No held room.
    ASSERT_TRUE(client.send(MSG_HELD_ROOM_SERVER, "ann"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_HELD_ROOM_SERVER_NONE);

    // Payment checks: nothing, then a credit collected once.
    struct Check {
        int ask, none, credited;
    };
    // Both checks collect from the same pending credit. The second kind starts by finding nothing,
    // which shows that the first one used up its 300.
    for (const Check& c :
         {Check{MSG_CREDIT_CHECK, MSG_CREDIT_CHECK_NONE, MSG_CREDIT_CHECK_CREDITED},
          Check{MSG_PAY_CHECK, MSG_PAY_CHECK_NONE, MSG_PAY_CHECK_CREDITED}}) {
        ASSERT_TRUE(client.send(c.ask, "ann"));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, c.none);
        ASSERT_TRUE(servers_->creditPending("ann", 300));
        ASSERT_TRUE(client.send(c.ask, "ann"));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, c.credited);
        EXPECT_EQ(a.value("recharge"), "300");
    }
    // 1000 to start with, plus 300 from each of the two checks, makes 1600.
    EXPECT_EQ(servers_->account("ann")->gold, 1600);

    // Invitation codes: unknown, own, a referrer's (with the gift), then already bound.
    RawClient referrer;
    hallLogin(referrer, "ref", "pw", "Ref");
    // User ids are assigned by the servers, so they are read here instead of being written into
    // the test.
    const std::string refId = servers_->account("ref")->userId;
    const std::string ownId = servers_->account("ann")->userId;
    const int cards = servers_->account("ann")->cards;
    // The order matters. The own code is tried while nothing is bound yet, so its refusal can't
    // come from an earlier binding; the referrer's code then works once and is refused the second
    // time.
    for (auto [code, id] : {std::pair<std::string, int>{"999999", MSG_INVITE_CODE_UNKNOWN},
                            {ownId, MSG_INVITE_CODE_REFUSED},
                            {refId, MSG_INVITE_CODE_OK},
                            {refId, MSG_INVITE_CODE_REFUSED}}) {
        ASSERT_TRUE(client.send(MSG_INVITE_CODE, "ann", "binding," + code));
        ASSERT_TRUE(client.receive(a));
        EXPECT_EQ(a.id, id) << code;
    }
    // The gift is 3 cards, given once: the refused repeat adds nothing. The count was read before
    // the loop, so this doesn't depend on how many cards an account starts with.
    EXPECT_EQ(servers_->account("ann")->cards, cards + 3);
    EXPECT_EQ(servers_->account("ann")->binding, refId);

    // The background keep-alive gets no answer.
    ASSERT_TRUE(client.send(MSG_HEARTBEAT_PING, "NULL"));
    std::vector<int> before;
    ASSERT_TRUE(client.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    // The log shows that the keep-alive did arrive, so the empty list above means it was left
    // unanswered and not lost.
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_HEARTBEAT_PING), 1u);
}

TEST_F(LoginServer, HallRequestsNeedALoginOnTheConnection) {
    startServers();
    // The account doesn't exist yet, so there is nowhere to put the credit. After hallLogin
    // creates it, the same call succeeds.
    ASSERT_TRUE(servers_->creditPending("ann", 1) == false);
    RawClient owner;
    hallLogin(owner, "ann", "pw", "Ann");
    ASSERT_TRUE(servers_->creditPending("ann", 100));
    // A connection naming the account in its packets but never logged in collects nothing.
    RawClient stranger;
    ASSERT_TRUE(stranger.connect(servers_->loginPort()));
    stranger.account = "ann";
    // The create request gets a valid type, so its silence can't be blamed on a missing field.
    for (int id : {MSG_CREDIT_CHECK, MSG_PAY_CHECK, MSG_INVITE_CODE, MSG_CREATE_SERVER,
                   MSG_HELD_ROOM_SERVER})
        ASSERT_TRUE(
            stranger.send(id, "ann", id == MSG_CREATE_SERVER ? "GameType,G13_Corvell_1" : ""));
    std::vector<int> before;
    ASSERT_TRUE(stranger.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    // The full 100 is still pending, so neither payment check took it without answering.
    EXPECT_EQ(servers_->account("ann")->pendingCredit, 100);
}
