// The game servers: create and join with their refusals, the seat records, a whole round with
// bots and its scores, chat and leaving.
#include "ServerFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"

using namespace servertest;
using localserver::Card;

namespace {

// The tests drive running servers over raw client connections and check two sides of each action:
// the packets each client gets, and the state that servers_ reports for rooms and accounts. Each
// test calls startServers before it connects a client, and a room comes from createRoom, whose
// returned number is what later joins and room lookups use.
class GameServer : public ServerFixture {
protected:
    // Sends a 20006 body and returns the answer to the sender.
    int submit(RawClient& client, const std::string& body) {
        // Only an EXPECT fits here: the ASSERT macros leave with a plain return, which a method
        // returning int cannot do. Bodies built of [group=...] records go out with 2 as the last
        // argument; the plain key,value bodies in these tests leave it out.
        EXPECT_TRUE(client.send(MSG_ARRANGE, client.account, body, 2));
        Answer a;
        // Reads on until one of the three arrange answers turns up and drops every other packet on
        // the way. A caller that still needs an earlier packet, such as a ready notice, must read
        // it before calling submit. When receive fails first, the result is 0.
        while (client.receive(a))
            if (a.id == MSG_ARRANGE_OK || a.id == MSG_ARRANGE_REFUSED ||
                a.id == MSG_ARRANGE_REFUSED_OTHER)
                return a.id;
        return 0;
    }
};

// Looked up once per account in the join answer, where each seat has a group named after its
// account. StartType and SartType are separate keys and both must be filled, so neither spelling
// can be dropped from the record.
const char* const kSeatKeys[] = {
    "SeatNum",        "NickName", "head",       "Master",   "Online",      "TotalPoint",
    "LastTotalPoint", "TRPToNow", "StartType",  "SartType", "SelectHorse", "HorseSuit",
    "HorsePoint",     "MchState", "RoundCount", "UserID",   "strIPAddr"};
// These are looked up without a group name, because the notice that a player sat down describes
// one seat only.
const char* const kSitKeys[] = {"Nameid",   "NickName",  "UserID", "head",     "SeatNum",
                                "TRPToNow", "strIPAddr", "Master", "GamePause"};

// Ann's hand first (front pair of aces, middle trips, back a flush), then every other card.
std::vector<Card> fixedDeck() {
    // Cards are {point, suit}, with 14 for an ace, and stand in row order: indexes 0 to 2 are the
    // front, 3 to 7 the middle, 8 to 12 the back. The round test cuts its hand from these first 13
    // cards, so their order and number matter.
    std::vector<Card> deck = {{14, 4}, {14, 3}, {2, 1}, {8, 4}, {8, 3},  {8, 2}, {3, 3},
                              {4, 1},  {2, 2},  {6, 2}, {9, 2}, {11, 2}, {13, 2}};
    // Adds the 39 cards not in the hand, which makes 52 without a duplicate. Only the first 13
    // need checking, since the loops visit each point and suit pair once. The iterators are taken
    // afresh on each pass because push_back may move the storage.
    for (int suit = 1; suit <= 4; ++suit)
        for (int point = 2; point <= 14; ++point)
            if (std::none_of(deck.begin(), deck.begin() + 13,
                             [&](const Card& c) { return c.point == point && c.suit == suit; }))
                deck.push_back(Card{point, suit});
    return deck;
}

// Writes one group per card, numbered by position, and the special type last. The suit goes before
// the point, the reverse of Card: {14, 4} at index 0 becomes [0=PokerSuit,4,PokerPoint,14].
std::string rowsBody(const std::vector<Card>& cards, int special = 0) {
    std::string text;
    for (size_t i = 0; i < cards.size(); ++i)
        text += "[" + std::to_string(i) + "=PokerSuit," + std::to_string(cards[i].suit) +
                ",PokerPoint," + std::to_string(cards[i].point) + "]";
    return text + "[PokerSpecialType=SpecialType," + std::to_string(special) + "]";
}

} // namespace

TEST_F(GameServer, CreateAndJoinGiveEverySeatRecord) {
    startServers();
    RawClient ann, bob;
    player(ann, "ann");
    player(bob, "bob");
    const std::string room = createRoom(ann, 3);
    ASSERT_EQ(room.size(), 6u);
    // The first two characters must follow from roomPrefix for this server and table size; the
    // other four are left open.
    EXPECT_EQ(room.substr(0, 2), localserver::LocalServers::roomPrefix(0, 3));

    Answer joined;
    joinRoom(bob, room, 3, joined);
    ASSERT_EQ(joined.id, MSG_JOIN_ROOM_OK);
    ASSERT_NE(joined.groups(), nullptr);
    for (const char* account : {"ann", "bob"})
        for (const char* key : kSeatKeys)
            EXPECT_FALSE(joined.value(account, key).empty()) << account << " " << key;
    // Seats count from 0 in the order of arrival, so the creator has 0 and the first to join has
    // 1.
    EXPECT_EQ(joined.value("ann", "SeatNum"), "0");
    EXPECT_EQ(joined.value("bob", "SeatNum"), "1");
    EXPECT_EQ(joined.value("ann", "Master"), "true");
    EXPECT_EQ(joined.value("bob", "Master"), "false");
    EXPECT_EQ(joined.value("bob", "Online"), "1");
    EXPECT_EQ(joined.value("ann", "RoundCount"), "10");
    EXPECT_EQ(joined.value("ann", "HorseSuit"), "4");
    EXPECT_EQ(joined.value("bob", "head"), "http://127.0.0.1/b.png");

    Answer sat;
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_SAT, sat));
    for (const char* key : kSitKeys)
        EXPECT_FALSE(sat.value(key).empty()) << key;
    EXPECT_EQ(sat.value("Nameid"), "bob");
    EXPECT_EQ(sat.value("NickName"), "Nickbob");
    EXPECT_EQ(sat.value("SeatNum"), "1");

    // The held room shows in the next game-server login.
    RawClient again;
    // Bob's first connection is still open here, so this is a second login to the same account
    // while he is seated.
    ASSERT_TRUE(again.connect(servers_->gamePort(0)));
    ASSERT_TRUE(again.send(MSG_LOGIN, "bob", "name,bob,pass,pw-bob"));
    Answer login;
    ASSERT_TRUE(again.receive(login));
    ASSERT_EQ(login.id, MSG_LOGIN_OK);
    EXPECT_EQ(login.value("userdb", "userdb", "SeatPos"), "1");
    EXPECT_EQ(login.value("userdb", "userdb", "roomNumber"), room);
    // The table made with createRoom(ann, 3) reads as RoomMode 2 in the login record, so the
    // number here is one less than the seats.
    EXPECT_EQ(login.value("userdb", "userdb", "RoomMode"), "2");
}

TEST_F(GameServer, CreateRefusals) {
    // One room is the limit for this server, so the single successful create below is also what
    // fills it for the last case.
    localserver::ServerOptions options;
    options.maxRoomsPerServer = 1;
    startServers(options);
    RawClient ann, poor, late;
    player(ann, "ann");
    player(poor, "poor");
    player(late, "late");
    // This is a copy, so the changes reach the server only when addAccount puts the record back
    // under the same account.
    localserver::AccountInfo broke = *servers_->account("poor");
    broke.password = "pw-poor";
    broke.cards = 0;
    broke.gold = 99; // less than one card's worth
    servers_->addAccount(broke);

    struct Case {
        RawClient* client;
        std::string body;
        int answer;
    };
    // The valid tail shared by most rows. What makes such a row fail then stands before it, as
    // with 7 rounds or mode 5; the row with HorseSuit 9 spells out its own tail.
    const std::string ok = ",SelectHorse,0,HorseSuit,4,HorsePoint,10,head,http://h/x.png";
    // The rows depend on their order. The first four leave no room behind, so poor is turned down
    // for money while the server still has space. The fifth creates the one allowed room, which is
    // why ann is then seated already and late finds the server full.
    const std::vector<Case> cases = {
        {&ann, "GameNumber,7,RoomMode,1" + ok, MSG_CREATE_ROOM_REFUSED},
        {&ann, "GameNumber,10,RoomMode,5" + ok, MSG_CREATE_ROOM_REFUSED},
        {&ann, "GameNumber,10,RoomMode,1,SelectHorse,1,HorseSuit,9,HorsePoint,10,head,x",
         MSG_CREATE_ROOM_REFUSED},
        {&poor, "GameNumber,10,RoomMode,1" + ok, MSG_CREATE_ROOM_NO_CARDS},
        {&ann, "GameNumber,10,RoomMode,1" + ok, MSG_CREATE_ROOM_OK},
        {&ann, "GameNumber,10,RoomMode,1" + ok, MSG_CREATE_ROOM_REFUSED}, // seated already
        {&late, "GameNumber,10,RoomMode,1" + ok, MSG_CREATE_ROOM_BUSY},   // server full
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.client->send(MSG_CREATE_ROOM, c.client->account, c.body));
        Answer a;
        ASSERT_TRUE(c.client->receive(a));
        EXPECT_EQ(a.id, c.answer) << c.body;
    }

    // Before a game-server login.
    RawClient stranger;
    // This client is connected but has not logged in, so the name x in its packets belongs to no
    // session.
    ASSERT_TRUE(stranger.connect(servers_->gamePort(0)));
    ASSERT_TRUE(stranger.send(MSG_CREATE_ROOM, "x", "GameNumber,10,RoomMode,1" + ok));
    Answer a;
    ASSERT_TRUE(stranger.receive(a));
    EXPECT_EQ(a.id, MSG_CREATE_ROOM_REFUSED);
    // A join without a login has its own answer, MSG_JOIN_ROOM_QUIT, where a create gets the
    // ordinary refusal.
    ASSERT_TRUE(stranger.send(MSG_JOIN_ROOM, "x", "roomNumber,100001,RoomMode,1"));
    ASSERT_TRUE(stranger.receive(a));
    EXPECT_EQ(a.id, MSG_JOIN_ROOM_QUIT);
    // A wrong game-server password.
    ASSERT_TRUE(stranger.send(MSG_LOGIN, "ann", "name,ann,pass,guess"));
    ASSERT_TRUE(stranger.receive(a));
    EXPECT_EQ(a.id, MSG_LOGIN_REFUSED);
}

TEST_F(GameServer, JoinRefusals) {
    startServers();
    RawClient ann, bob, carl, dora;
    player(ann, "ann");
    player(bob, "bob");
    player(carl, "carl");
    // The last argument puts dora on the second game server, where ann's room number must be
    // unknown.
    player(dora, "dora", 1);
    const std::string room = createRoom(ann, 2);
    createRoom(carl, 3);
    Answer a;
    struct Case {
        RawClient* client;
        std::string room;
        int mode;
        int answer;
    };
    // Order matters again: bob's refusals come while he has no seat, and his successful join then
    // fills the two-seat table. A number with letters in it gets the same answer as a well-formed
    // one that names no room.
    const std::vector<Case> cases = {
        {&bob, "109999", 2, MSG_JOIN_ROOM_NOT_FOUND},
        {&bob, "12ab56", 2, MSG_JOIN_ROOM_NOT_FOUND},
        {&bob, room, 3, MSG_JOIN_ROOM_REFUSED},    // another table size
        {&carl, room, 2, MSG_JOIN_ROOM_REFUSED},   // seated in another room
        {&dora, room, 2, MSG_JOIN_ROOM_NOT_FOUND}, // a room of another server
        {&bob, room, 2, MSG_JOIN_ROOM_OK},
        {&carl, room, 2, MSG_JOIN_ROOM_REFUSED},
    };
    for (const Case& c : cases) {
        joinRoom(*c.client, c.room, c.mode, a);
        EXPECT_EQ(a.id, c.answer) << c.client->account << " " << c.room;
    }
    // Full: a fresh player cannot sit at the two-seat table.
    RawClient eve;
    player(eve, "eve");
    joinRoom(eve, room, 2, a);
    EXPECT_EQ(a.id, MSG_JOIN_ROOM_REFUSED);
}

TEST_F(GameServer, AWholeRoundWithBotsAndItsScores) {
    startServers();
    RawClient ann;
    player(ann, "ann");
    const std::string room = createRoom(ann, 3);
    // The deck must be set before the last player gets ready, because that starts the deal. Ann
    // has seat 0 and receives the first 13 cards.
    ASSERT_TRUE(servers_->setNextDeck(fixedDeck()));
    EXPECT_EQ(servers_->addBots(room), 2);
    Answer a;
    for (int bot = 0; bot < 2; ++bot) {
        ASSERT_TRUE(ann.receiveId(MSG_PLAYER_SAT, a));
        EXPECT_EQ(a.value("head").substr(0, 7), "http://");
    }
    // The bots get ready as soon as the table is full.
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_READY, a));
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_READY, a));

    Answer deal;
    // Both bots are ready by now, so ann's own ready is the last one needed and brings the deal.
    readyUntilDeal(ann, deal);
    EXPECT_EQ(deal.value("GameRoundNum", "RoundIndex"), "1");
    EXPECT_EQ(deal.value("PokSpecialType", "SpecialType"), "0");
    // The deal keeps the deck's order: card 0 is the ace {14, 4} and card 12 is {13, 2}.
    EXPECT_EQ(deal.value("PokerInfo_0", "PokerPoint"), "14");
    EXPECT_EQ(deal.value("PokerInfo_12", "PokerSuit"), "2");
    EXPECT_EQ(servers_->account("ann")->cards, 9); // one card for ten rounds, at the first deal

    const std::vector<Card> deck = fixedDeck();
    const std::vector<Card> hand(deck.begin(), deck.begin() + 13);
    std::vector<Card> swapped = hand; // the flush in the middle, the trips at the back
    // Exchanges indexes 3 to 7 with 8 to 12. The cards are still ann's own, so only the order of
    // the rows is wrong, and that has its own answer id.
    std::swap_ranges(swapped.begin() + 3, swapped.begin() + 8, swapped.begin() + 8);
    std::vector<Card> foreign = hand;
    // The five of suit 4 is not in the hand, and the rows stay in rising order with it, so the
    // refusal can only come from the card itself.
    foreign[0] = Card{5, 4};
    EXPECT_EQ(submit(ann, rowsBody(swapped)), MSG_ARRANGE_REFUSED_OTHER);
    EXPECT_EQ(submit(ann, rowsBody(foreign)), MSG_ARRANGE_REFUSED);
    EXPECT_EQ(submit(ann, rowsBody(hand, 2)), MSG_ARRANGE_REFUSED); // a special it has not got
    EXPECT_EQ(submit(ann, "[0=PokerSuit,1,PokerPoint,2]"), MSG_ARRANGE_REFUSED);
    // The accepted hand comes last, which also shows that the four refusals did not use up ann's
    // turn. Submit stops reading at this answer, so the showdown packets are still there for the
    // lines below.
    EXPECT_EQ(submit(ann, rowsBody(hand)), MSG_ARRANGE_OK);

    // The bots arranged at the deal, so the showdown follows at once.
    Answer hands, scores;
    ASSERT_TRUE(ann.receiveId(MSG_ALL_HANDS, hands));
    // A plain receive takes the very next packet, so the scores must follow the hands directly.
    ASSERT_TRUE(ann.receive(scores));
    ASSERT_EQ(scores.id, MSG_SCORES);
    const auto info = servers_->room(room);
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(hands.managers()->managers().size(), 3u);
    // What one seat wins the others lose, so the round's points over all seats must add up to 0.
    int sum = 0;
    for (const auto& seat : info->seats) {
        for (int c = 0; c < 13; ++c)
            EXPECT_FALSE(hands.value(seat.account, std::to_string(c), "PokerPoint").empty());
        EXPECT_EQ(hands.value(seat.account, "SeatPos", "Pos"), std::to_string(seat.seat));
        const std::string all = scores.value(seat.account, "SettlePoint", "PointAll");
        ASSERT_FALSE(all.empty()) << seat.account;
        // The running total equals this round's points only because this is the first round in the
        // room.
        EXPECT_EQ(scores.value(seat.account, "SettlePoint", "PointTotal"), all);
        EXPECT_EQ(scores.value(seat.account, "SettlePoint", "NickName"), seat.nickname);
        EXPECT_EQ(seat.roomPoints, std::stoi(all));
        for (const char* key : {"Point1", "Point2", "Point3", "KillOthersTimes"})
            EXPECT_FALSE(scores.value(seat.account, "SettlePoint", key).empty()) << key;
        sum += std::stoi(all);
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(hands.value("ann", "0", "PokerPoint"), "14");
    // Seat 0 is ann. The round is booked both on her account and on her seat, and the two must
    // agree.
    EXPECT_EQ(servers_->account("ann")->totalPoint, info->seats[0].roomPoints);
    EXPECT_EQ(info->phase, localserver::RoomPhase::Results);

    // The next round: the bots are ready again, no second charge.
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_READY, a));
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_READY, a));
    EXPECT_EQ(submit(ann, rowsBody(hand)), MSG_ARRANGE_REFUSED); // between rounds
    readyUntilDeal(ann, deal);
    EXPECT_EQ(deal.value("GameRoundNum", "RoundIndex"), "2");
    EXPECT_EQ(servers_->account("ann")->cards, 9);
    // The second hand is not known beforehand, so a legal arrangement is built from the cards in
    // the deal packet.
    EXPECT_EQ(submit(ann, arrangementOf(deal)), MSG_ARRANGE_OK);
    ASSERT_TRUE(ann.receiveId(MSG_SCORES, scores));
    // After two rounds the total covers both, so it is compared with the seat's points and not
    // with this round's PointAll.
    EXPECT_EQ(scores.value("ann", "SettlePoint", "PointTotal"),
              std::to_string(servers_->room(room)->seats[0].roomPoints));
}

TEST_F(GameServer, ReadyWaitsForAFullTable) {
    startServers();
    RawClient ann;
    player(ann, "ann");
    createRoom(ann, 2);
    // Only one of the two seats is taken, so the ready is refused and not stored for later.
    ASSERT_TRUE(ann.send(MSG_READY, "ann", "Account,ann"));
    Answer a;
    ASSERT_TRUE(ann.receive(a));
    EXPECT_EQ(a.id, MSG_READY_REFUSED);
}

TEST_F(GameServer, ChatGoesToEveryoneSeated) {
    startServers();
    RawClient ann, bob;
    player(ann, "ann");
    player(bob, "bob");
    const std::string room = createRoom(ann, 2);
    Answer a;
    joinRoom(bob, room, 2, a);
    // The text decides the packet id: the number 3 goes out as MSG_PLAYER_CHAT, the word hello as
    // MSG_PLAYER_CHAT_ALT.
    for (auto [phrase, id] :
         {std::pair<const char*, int>{"3", MSG_PLAYER_CHAT}, {"hello", MSG_PLAYER_CHAT_ALT}}) {
        // The sender's own Account is taken from its login, not from the body.
        ASSERT_TRUE(
            bob.send(MSG_CHAT, "bob", std::string("Account,ann,ChatID,") + phrase + ",Sex,2"));
        // The sender is in the loop too, because the chat comes back to bob as well as going to
        // ann.
        for (RawClient* client : {&ann, &bob}) {
            ASSERT_TRUE(client->receiveId(id, a)) << client->account;
            EXPECT_EQ(a.value("Account"), "bob");
            EXPECT_EQ(a.value("ChatID"), phrase);
            EXPECT_EQ(a.value("Sex"), "2");
        }
    }
}

TEST_F(GameServer, LeavingBeforeTheStartAndDuringAGame) {
    startServers();
    RawClient ann, bob;
    player(ann, "ann");
    player(bob, "bob");
    std::string room = createRoom(ann, 3);
    Answer a;
    joinRoom(bob, room, 3, a);
    ASSERT_TRUE(bob.send(MSG_LEAVE_ROOM, "bob"));
    ASSERT_TRUE(bob.receive(a));
    EXPECT_EQ(a.id, MSG_LEAVE_ROOM_OK);
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_LEFT, a));
    EXPECT_EQ(a.value("Nameid"), "bob");
    EXPECT_EQ(servers_->room(room)->seats.size(), 1u);
    // An account in no room holds the text "0" here, not an empty string.
    EXPECT_EQ(servers_->account("bob")->roomNumber, "0");

    // The owner leaving a room that has not started closes it for the others.
    joinRoom(bob, room, 3, a);
    ASSERT_EQ(a.id, MSG_JOIN_ROOM_OK);
    ASSERT_TRUE(ann.send(MSG_LEAVE_ROOM, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_LEAVE_ROOM_OK, a));
    ASSERT_TRUE(bob.receiveId(MSG_ROOM_CLOSED, a));
    EXPECT_FALSE(servers_->room(room).has_value());

    // Once the room has started, leaving is refused (the dissolve vote is the way out).
    room = createRoom(ann, 2);
    servers_->addBots(room);
    Answer deal;
    readyUntilDeal(ann, deal);
    ASSERT_TRUE(ann.send(MSG_LEAVE_ROOM, "ann"));
    ASSERT_TRUE(ann.receiveId(MSG_LEAVE_ROOM_REFUSED, a));
    // The refused leave must not have removed ann, so she and the bot still hold both seats.
    EXPECT_EQ(servers_->room(room)->seats.size(), 2u);
}
