/*
 * Starts the in-process servers for a test and takes raw clients through the exchanges that have
 * to come before the part being tested. startServers must run first, and a client needs a game
 * login before it creates or joins a room. Packets go out one at a time, each after the answer to
 * the one before has been read. The steps share servers_ for ports and accounts, and the account
 * name stored in the client, which the room steps send as the packet name. A failed ASSERT leaves
 * only the helper it stands in, so the calling test goes on.
 */
#include "ServerFixture.h"
#include "CilentComm/SocketClient/MessageIds.h"

#include "localserver/Rules.h"

namespace servertest {

using localserver::Card;

void ServerFixture::startServers(localserver::ServerOptions options) {
    servers_ = std::make_unique<localserver::LocalServers>(options);
    std::string error;
    ASSERT_TRUE(servers_->start(&error)) << error;
}

void ServerFixture::TearDown() {
    // servers_ is null when a test never called startServers. Stopping comes first, while a manual
    // clock is still in place.
    if (servers_)
        servers_->stop();
    // The clock is shared by the whole process, so one left on manual would carry stopped time
    // into the next test.
    if (hostkit::Clock::get().isManual())
        hostkit::Clock::get().useReal();
}

void ServerFixture::hallLogin(RawClient& client, const std::string& account,
                              const std::string& password, const std::string& nickname) {
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    client.account = account;
    ASSERT_TRUE(
        client.send(MSG_LOGIN, account, "name," + account + ",pass," + password + ",pid,0"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_LOGIN_OK);
    // Fatal because the userdb check below goes through this pointer.
    ASSERT_NE(a.managers(), nullptr);
    EXPECT_EQ(a.value("playerdb", "playerdb", "name"), account);
    EXPECT_EQ(a.value("playerdb", "playerdb", "pass"), password);
    std::string token = a.name;
    // No userdb manager means the account has no nickname yet. The nickname goes in the pid field,
    // which held 0 in the login packet, and the answer brings the token for the table request.
    if (a.managers()->getLevels("userdb") == nullptr) {
        ASSERT_TRUE(client.send(MSG_NICKNAME, token,
                                "name," + account + ",pass," + password + ",pid," + nickname));
        ASSERT_TRUE(client.receive(a));
        ASSERT_EQ(a.id, MSG_NICKNAME_OK);
        EXPECT_EQ(a.value("userdb", "pid"), nickname);
        token = a.name;
    }
    ASSERT_TRUE(client.send(MSG_SERVER_TABLE, token));
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_SERVER_TABLE_ANSWER);
}

void ServerFixture::gameLogin(RawClient& client, const std::string& account, int server) {
    ASSERT_TRUE(client.connect(servers_->gamePort(server)));
    client.account = account;
    // The password follows the pattern player() stores, "pw-ann" for "ann".
    ASSERT_TRUE(
        client.send(MSG_LOGIN, account, "name," + account + ",pass,pw-" + account + ",pid,0"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    ASSERT_EQ(a.id, MSG_LOGIN_OK);
    EXPECT_EQ(a.value("userdb", "userdb", "name"), account);
}

void ServerFixture::player(RawClient& client, const std::string& account, int server) {
    localserver::AccountInfo info;
    info.account = account;
    info.password = "pw-" + account;
    info.nickname = "Nick" + account;
    info.gold = 0;
    info.cards = 10;
    servers_->addAccount(info);
    gameLogin(client, account, server);
}

std::string ServerFixture::createRoom(RawClient& client, int mode, int rounds) {
    // RoomMode is sent one lower than mode: mode 2 goes out as RoomMode,1.
    EXPECT_TRUE(client.send(MSG_CREATE_ROOM, client.account,
                            "GameNumber," + std::to_string(rounds) +
                                ",SelectHorse,1,HorseSuit,4,HorsePoint,10,RoomMode," +
                                std::to_string(mode - 1) + ",head,http://127.0.0.1/a.png"));
    Answer a;
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_CREATE_ROOM_OK);
    EXPECT_EQ(a.value("SeatNum"), "0");
    return a.value("roomNumber");
}

void ServerFixture::joinRoom(RawClient& client, const std::string& room, int mode, Answer& answer) {
    ASSERT_TRUE(client.send(MSG_JOIN_ROOM, client.account,
                            "roomNumber," + room + ",roomPassword,0,head,http://127.0.0.1/b.png," +
                                "RoomMode," + std::to_string(mode - 1)));
    // The id is left unchecked, so the caller decides which answer it expects.
    ASSERT_TRUE(client.receive(answer));
}

void ServerFixture::readyUntilDeal(RawClient& client, Answer& deal) {
    ASSERT_TRUE(client.send(MSG_READY, client.account, "Account," + client.account));
    // deal first holds the ready answer and is then overwritten by the deal itself.
    ASSERT_TRUE(client.receiveId(MSG_READY_OK, deal));
    ASSERT_TRUE(client.receiveId(MSG_DEAL, deal));
}

std::string ServerFixture::arrangementOf(const Answer& deal, bool reversed) {
    std::vector<Card> hand;
    for (int i = 0; i < 13; ++i) {
        const std::string group = "PokerInfo_" + std::to_string(i);
        hand.push_back(Card{std::stoi(deal.value(group, "PokerPoint")),
                            std::stoi(deal.value(group, "PokerSuit"))});
    }
    std::vector<Card> rows = localserver::botArrangement(hand, 0);
    // Rows take indexes 0 to 2, 3 to 7 and 8 to 12. Reversing trades the two rows of five, so the
    // card at 8 moves to 3.
    if (reversed)
        std::swap_ranges(rows.begin() + 3, rows.begin() + 8, rows.begin() + 8);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i)
        text += "[" + std::to_string(i) + "=PokerSuit," + std::to_string(rows[i].suit) +
                ",PokerPoint," + std::to_string(rows[i].point) + "]";
    return text + "[PokerSpecialType=SpecialType,0]";
}

} // namespace servertest
