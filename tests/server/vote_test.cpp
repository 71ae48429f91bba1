// The game servers: dissolve vote, extension, and the return to a running room.
#include "ServerFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"

using namespace servertest;

namespace {

// The helpers take a room through its usual stages: seat two players, deal to both, then send in
// each hand. They must be called in that order, and the Answer filled by dealBoth is what arrange
// needs to build a hand. Their ASSERTs leave only the helper, so the test itself runs on after a
// failure inside one.
class RoomLife : public ServerFixture {
protected:
    // Ann owns a room of `mode` seats that bob has joined; the rest are bots.
    std::string tableOfTwoPlayers(RawClient& ann, RawClient& bob, int mode, int rounds = 10) {
        player(ann, "ann");
        player(bob, "bob");
        const std::string room = createRoom(ann, mode, rounds);
        Answer a;
        joinRoom(bob, room, mode, a);
        // EXPECT and not ASSERT, because a method that returns a string cannot use the plain
        // return inside ASSERT.
        EXPECT_EQ(a.id, MSG_JOIN_ROOM_OK);
        // At a two-seat table bob has taken the last place, so there is nothing left for bots to
        // fill.
        if (mode > 2)
            servers_->addBots(room);
        return room;
    }
    // Both get ready; both deals.
    void dealBoth(RawClient& ann, RawClient& bob, Answer& annDeal, Answer& bobDeal) {
        // Ann only waits for MSG_READY_OK here. Waiting for her deal at this point would never end
        // well, since no cards go out until bob is ready too. Her annDeal holds the ready answer
        // for a moment and is overwritten by the real deal at the end.
        ASSERT_TRUE(ann.send(MSG_READY, "ann", "Account,ann"));
        ASSERT_TRUE(ann.receiveId(MSG_READY_OK, annDeal));
        readyUntilDeal(bob, bobDeal);
        ASSERT_TRUE(ann.receiveId(MSG_DEAL, annDeal));
    }
    void arrange(RawClient& client, const Answer& deal) {
        // The body is built from the cards in the given packet, so the deal must be the client's
        // own and from the current round.
        ASSERT_TRUE(client.send(MSG_ARRANGE, client.account, arrangementOf(deal), 2));
        Answer a;
        ASSERT_TRUE(client.receiveId(MSG_ARRANGE_OK, a));
    }
};

} // namespace

TEST_F(RoomLife, DissolveVoteRefusedThenAgreed) {
    startServers();
    RawClient ann, bob;
    const std::string room = tableOfTwoPlayers(ann, bob, 2);
    Answer a, b;
    // Not before the room has started.
    ASSERT_TRUE(ann.send(MSG_DISSOLVE, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_REFUSED, a));

    dealBoth(ann, bob, a, b);
    ASSERT_TRUE(ann.send(MSG_DISSOLVE, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_WAIT, a));
    ASSERT_TRUE(bob.receiveId(MSG_DISSOLVE_VOTE, b));
    EXPECT_TRUE(servers_->room(room)->voting);
    // A single no ends the vote. Both the asker and the one who voted get MSG_DISSOLVE_REFUSED,
    // the same id that answers a request made too early.
    ASSERT_TRUE(bob.send(MSG_DISSOLVE_DISAGREE, "bob"));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_REFUSED, a));
    ASSERT_TRUE(bob.receiveId(MSG_DISSOLVE_REFUSED, b));
    EXPECT_FALSE(servers_->room(room)->voting);

    // Now bob asks and ann votes: a failed vote must not block a new one, and a player who is not
    // the owner may ask as well.
    ASSERT_TRUE(bob.send(MSG_DISSOLVE, "bob"));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_VOTE, a));
    ASSERT_TRUE(ann.send(MSG_DISSOLVE_AGREE, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_DONE, a));
    ASSERT_TRUE(bob.receiveId(MSG_DISSOLVE_DONE, b));
    EXPECT_FALSE(servers_->room(room).has_value());
    // The result of the room stays with the accounts; the room reads as gone.
    const std::string result = servers_->account("ann")->totalRoundPoint;
    // The entry reads account, nickname and points. The points are 0 because the room was
    // dissolved before any round was scored.
    EXPECT_NE(result.find("ann:Nickann:0}"), std::string::npos) << result;
    EXPECT_EQ(servers_->account("ann")->roomNumber, "0");
    // Joining the dissolved room by its number is answered as a lost room to resume, not as a
    // number that was never found.
    joinRoom(bob, room, 2, b);
    EXPECT_EQ(b.id, MSG_RESUME_ROOM_GONE);
    RawClient hall;
    hallLogin(hall, "ann", "pw-ann", "");
    ASSERT_TRUE(hall.send(MSG_HELD_ROOM_SERVER, "ann"));
    ASSERT_TRUE(hall.receive(a));
    EXPECT_EQ(a.id, MSG_RESUME_ROOM_GONE);
}

TEST_F(RoomLife, BotsAgreeToDissolve) {
    startServers();
    RawClient ann;
    player(ann, "ann");
    const std::string room = createRoom(ann, 4);
    servers_->addBots(room);
    Answer a;
    readyUntilDeal(ann, a);
    ASSERT_TRUE(ann.send(MSG_DISSOLVE, "ann"));
    // Ann casts no vote and sends nothing more. The wait notice is followed by the end of the
    // room, so the three bots must have agreed by themselves.
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_WAIT, a));
    ASSERT_TRUE(ann.receiveId(MSG_DISSOLVE_DONE, a));
    EXPECT_FALSE(servers_->room(room).has_value());
}

TEST_F(RoomLife, ExtendAFinishedRoom) {
    localserver::ServerOptions options;
    // With one round as a permitted length, a single showdown is enough to finish the room.
    options.roundOptions = {1};
    // One card pays for one round, so the first run costs ann, the owner, one card and the second
    // run will cost one again.
    options.roundsPerCard = 1;
    startServers(options);
    RawClient ann, bob;
    const std::string room = tableOfTwoPlayers(ann, bob, 3, 1);
    Answer a, b;
    dealBoth(ann, bob, a, b);
    arrange(ann, a);
    // Bob's hand is the last one missing: the third seat is a bot, which needs no help from the
    // test.
    arrange(bob, b);
    ASSERT_TRUE(ann.receiveId(MSG_SCORES, a));
    ASSERT_TRUE(bob.receiveId(MSG_SCORES, b));
    EXPECT_TRUE(servers_->room(room)->finished);
    EXPECT_EQ(servers_->account("ann")->cards, 9);
    EXPECT_NE(servers_->account("bob")->totalRoundPoint, "0");

    // A finished room deals no more, and may be left.
    ASSERT_TRUE(ann.send(MSG_READY, "ann", "Account,ann"));
    ASSERT_TRUE(ann.receiveId(MSG_READY_REFUSED, a));

    // Bob cannot pay: nothing happens.
    localserver::AccountInfo poor = *servers_->account("bob");
    poor.password = "pw-bob";
    poor.cards = 0;
    servers_->addAccount(poor);
    // No refusal packet exists to wait for. The ping gives the test a point to read up to, and the
    // empty list shows that nothing came for bob before it.
    ASSERT_TRUE(bob.send(MSG_EXTEND, "bob"));
    std::vector<int> before;
    ASSERT_TRUE(bob.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    poor.cards = 5;
    servers_->addAccount(poor);

    ASSERT_TRUE(bob.send(MSG_EXTEND, "bob"));
    ASSERT_TRUE(bob.receiveId(MSG_EXTEND_OK, b));
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_EXTENDED, a));
    EXPECT_EQ(a.value("Account"), "bob");
    EXPECT_EQ(a.value("NickName"), "Nickbob");
    // Bob has already extended the room, so ann's request does not take it over. She gets a notice
    // that names him.
    ASSERT_TRUE(ann.send(MSG_EXTEND, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_EXTEND_NOTICE, a));
    EXPECT_EQ(a.value("NickName"), "Nickbob");
    auto info = servers_->room(room);
    // The extension makes bob the owner and resets the run: round 0, not finished, and every seat
    // back to 0 points.
    EXPECT_EQ(info->owner, "bob");
    EXPECT_EQ(info->roundIndex, 0);
    EXPECT_FALSE(info->finished);
    for (const auto& seat : info->seats)
        EXPECT_EQ(seat.roomPoints, 0);

    // The next run starts at round 1 and charges the new owner.
    dealBoth(ann, bob, a, b);
    EXPECT_EQ(a.value("GameRoundNum", "RoundIndex"), "1");
    // Bob had 5 cards and pays one. Ann's 9 are left from the first run, so she is not charged a
    // second time.
    EXPECT_EQ(servers_->account("bob")->cards, 4);
    EXPECT_EQ(servers_->account("ann")->cards, 9);
}

TEST_F(RoomLife, ReturnToARunningRoom) {
    startServers();
    RawClient ann, bob;
    const std::string room = tableOfTwoPlayers(ann, bob, 2);
    Answer a, annDeal, dealt;
    dealBoth(ann, bob, annDeal, dealt);

    bob.close();
    // Waiting for this notice makes sure the server has dealt with the closed connection before
    // the seat is read. The seat stays in the list and is only marked offline.
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_DROPPED, a));
    EXPECT_EQ(a.value("Nameid"), "bob");
    EXPECT_FALSE(servers_->room(room)->seats[1].online);

    // The login server tells where the held room is.
    RawClient hall;
    ASSERT_TRUE(hall.connect(servers_->loginPort()));
    ASSERT_TRUE(hall.send(MSG_LOGIN, "bob", "name,bob,pass,pw-bob"));
    ASSERT_TRUE(hall.receive(a));
    EXPECT_EQ(a.value("userdb", "userdb", "SeatPos"), "1");
    EXPECT_EQ(a.value("userdb", "userdb", "roomNumber"), room);
    ASSERT_TRUE(hall.send(MSG_HELD_ROOM_SERVER, "bob"));
    ASSERT_TRUE(hall.receive(a));
    ASSERT_EQ(a.id, MSG_HELD_ROOM_SERVER_OK);
    EXPECT_EQ(a.value("PORT"), std::to_string(servers_->gamePort(0)));
    EXPECT_EQ(a.value("GameType"), "G13_Corvell_1");
    // Here only the prefix is compared, while the answer for a room asked for by number, further
    // down, must return the whole number.
    EXPECT_EQ(a.value("GameRoom").substr(0, 2), room.substr(0, 2));
    // The server of a room by its number, and of one that does not exist.
    ASSERT_TRUE(hall.send(MSG_JOIN_SERVER, "bob", "GameType,G13_Corvell_1,Room," + room));
    ASSERT_TRUE(hall.receive(a));
    ASSERT_EQ(a.id, MSG_JOIN_SERVER_OK);
    EXPECT_EQ(a.value("PORT"), std::to_string(servers_->gamePort(0)));
    EXPECT_EQ(a.value("GameRoom"), room);
    ASSERT_TRUE(hall.send(MSG_JOIN_SERVER, "bob", "GameType,G13_Corvell_1,Room,109999"));
    ASSERT_TRUE(hall.receive(a));
    EXPECT_EQ(a.id, MSG_JOIN_SERVER_NONE);

    gameLogin(bob, "bob");
    Answer resumed;
    // The same join request as for a newcomer. Because bob still holds a seat, the answer is
    // MSG_RESUME_ROOM.
    joinRoom(bob, room, 2, resumed);
    ASSERT_EQ(resumed.id, MSG_RESUME_ROOM);
    // The state is 1 while hands are being arranged; the return during the showdown further down
    // reads 2.
    EXPECT_EQ(resumed.value("RoomGameState", "GameState", "CurrGameState"), "1");
    EXPECT_EQ(resumed.value("RoomGameState", "GameState", "RoundIndex"), "1");
    EXPECT_EQ(resumed.value("RoomGameState", "GameState", "RoundCount"), "10");
    EXPECT_EQ(resumed.value("RoomSeatInfo", "bob", "SeatNum"), "1");
    EXPECT_EQ(resumed.value("RoomSeatInfo", "ann", "Master"), "true");
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_SAT, a));
    EXPECT_EQ(a.value("Nameid"), "bob");
    ASSERT_TRUE(ann.receiveId(MSG_ARRANGE_STATE, a));
    EXPECT_EQ(a.value("MchState"), "0");

    // Ann arranges first so that the two seats differ in the next answer: 1 for her, 0 for bob.
    arrange(ann, annDeal);
    ASSERT_TRUE(bob.send(MSG_RESUME_ARRANGING, "bob"));
    ASSERT_TRUE(bob.receiveId(MSG_RESUME_ARRANGING_ANSWER, a));
    EXPECT_EQ(a.value("GameRoundNum", "RoundIndex"), "1");
    EXPECT_EQ(a.value("acc_bob", "MchState"), "0");
    EXPECT_EQ(a.value("acc_ann", "MchState"), "1");
    ASSERT_TRUE(bob.send(MSG_RESEND_CARDS, "bob"));
    Answer again;
    ASSERT_TRUE(bob.receiveId(MSG_RESEND_CARDS_ANSWER, again));
    // The resent hand must match the first deal card by card and in the same order.
    for (int i = 0; i < 13; ++i) {
        const std::string group = "PokerInfo_" + std::to_string(i);
        EXPECT_EQ(again.value(group, "PokerPoint"), dealt.value(group, "PokerPoint"));
        EXPECT_EQ(again.value(group, "PokerSuit"), dealt.value(group, "PokerSuit"));
    }
    // Uses the resent packet and not the first deal, so those cards must also be accepted as bob's
    // hand. It is the last hand missing, which brings the scores.
    arrange(bob, again);
    ASSERT_TRUE(bob.receiveId(MSG_SCORES, a));

    // Back during the showdown: the last round's hands and scores again.
    bob.close();
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_DROPPED, a));
    gameLogin(bob, "bob");
    joinRoom(bob, room, 2, resumed);
    ASSERT_EQ(resumed.id, MSG_RESUME_ROOM);
    EXPECT_EQ(resumed.value("RoomGameState", "GameState", "CurrGameState"), "2");
    ASSERT_TRUE(bob.send(MSG_RESUME_SHOWDOWN, "bob"));
    // Two plain receives in a row, so nothing may come between the request, the hands and the
    // scores.
    ASSERT_TRUE(bob.receive(a));
    EXPECT_EQ(a.id, MSG_ALL_HANDS);
    EXPECT_EQ(a.value("bob", "SeatPos", "Pos"), "1");
    ASSERT_TRUE(bob.receive(a));
    EXPECT_EQ(a.id, MSG_SCORES);
}
