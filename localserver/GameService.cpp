// The game servers: login, rooms, rounds, leaving, dissolving, extending and the resume answers.
#include "localserver/ServerCore.h"

#include "CilentComm/SocketClient/MessageIds.h"

#include "hostkit/base/Log.h"

#include <algorithm>

namespace localserver {

namespace {

std::string num(int value) {
    return std::to_string(value);
}

// The integer of a decimal text, or `fallback` for anything else.
int intOf(const std::string& text, int fallback) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    // Nine digits at most keep the value inside an int, so stoi cannot overflow: "999999999" is
    // read, "1000000000" gives the fallback.
    if (!allDigits(digits) || digits.size() > 9)
        return fallback;
    const int value = std::stoi(digits);
    return negative ? -value : value;
}

// Builds the body for both the deal and the resend of cards, so the two agree in form. Cards are
// named by their place in the hand, PokerInfo_0 up to PokerInfo_12 for 13 cards; the dealt special
// type and the round number follow.
Groups dealGroups(const Seat& seat, int roundIndex) {
    Groups groups;
    for (size_t i = 0; i < seat.hand.size(); ++i)
        groups.emplace_back(
            "PokerInfo_" + num(static_cast<int>(i)),
            Fields{{"PokerPoint", num(seat.hand[i].point)}, {"PokerSuit", num(seat.hand[i].suit)}});
    groups.emplace_back("PokSpecialType", Fields{{"SpecialType", num(seat.dealtSpecial)}});
    groups.emplace_back("GameRoundNum", Fields{{"RoundIndex", num(roundIndex)}});
    return groups;
}

} // namespace

// The pointer leads into the room's own seat list. It must not be kept across a call that may
// empty the seat or erase the room, such as leave or endRoom.
Seat* Room::seatOf(const std::string& account) {
    for (auto& seat : seats)
        if (seat && seat->account == account)
            return &*seat;
    return nullptr;
}

int Room::seatedCount() const {
    return static_cast<int>(
        std::count_if(seats.begin(), seats.end(), [](const auto& s) { return s.has_value(); }));
}

// Bots count as online. ready compares this number with the mode, so one empty seat or one absent
// player is enough to hold up the deal.
int Room::onlineCount() const {
    return static_cast<int>(std::count_if(seats.begin(), seats.end(), [](const auto& s) {
        return s.has_value() && (s->online || s->bot);
    }));
}

// The result points into rooms_ and dangles once leave or endRoom erases the room. Delayed work
// therefore keeps the number and looks the room up again.
Room* LocalServers::Impl::findRoom(const std::string& number) {
    auto it = rooms_.find(number);
    return it == rooms_.end() ? nullptr : &it->second;
}

// Searches the rooms of all game servers, so callers compare the room's server with the
// connection's. The first match is enough because createRoom and joinRoom refuse a player who
// already sits somewhere else.
Room* LocalServers::Impl::roomOf(const std::string& account) {
    for (auto& entry : rooms_)
        if (entry.second.seatOf(account) != nullptr)
            return &entry.second;
    return nullptr;
}

// Sends to the seated humans, leaving out `except`. Each gets a copy of the packet that carries
// their own account as its name, which is why callers leave the name empty.
void LocalServers::Impl::broadcast(Room& room, const Packet& packet, const std::string& except) {
    for (const auto& seat : room.seats) {
        if (!seat || seat->bot || seat->account == except)
            continue;
        Packet named = packet;
        named.name = seat->account;
        sendAccount(room.server, seat->account, named);
    }
}

Fields LocalServers::Impl::seatRecord(const Room& room, const Seat& seat) const {
    int totalPoint = 0;
    // A seat without an account entry, as a bot's may be, reports a total of 0.
    if (auto it = accounts_.find(seat.account); it != accounts_.end())
        totalPoint = it->second.info.totalPoint;
    return {{"SeatNum", num(seat.index)},
            {"NickName", seat.nickname},
            {"head", seat.head},
            {"Master", room.owner == seat.account ? "true" : "false"},
            {"Online", seat.online || seat.bot ? "1" : "0"},
            {"TotalPoint", num(totalPoint)},
            {"LastTotalPoint", num(seat.roomPoints)},
            {"TRPToNow", num(seat.roomPoints)},
            {"StartType", seat.ready ? "1" : "0"},
            {"SartType", seat.ready ? "true" : "false"},
            {"SelectHorse", num(room.selectHorse)},
            {"HorseSuit", num(room.horseSuit)},
            {"HorsePoint", num(room.horsePoint)},
            {"MchState", seat.arranged ? "1" : "0"},
            {"RoundCount", num(room.rounds)},
            {"UserID", seat.userId},
            {"strIPAddr", "127.0.0.1"}};
}

Fields LocalServers::Impl::sitDown(const Room& room, const Seat& seat) const {
    return {{"Nameid", seat.account},
            {"NickName", seat.nickname},
            {"UserID", seat.userId},
            {"head", seat.head},
            {"SeatNum", num(seat.index)},
            {"TRPToNow", num(seat.roomPoints)},
            {"strIPAddr", "127.0.0.1"},
            {"Master", room.owner == seat.account ? "true" : "false"},
            {"GamePause", "0"}};
}

Seat LocalServers::Impl::playerSeat(const Account& account, int index,
                                    const Fields& request) const {
    Seat seat;
    seat.index = index;
    seat.account = account.info.account;
    seat.nickname = account.info.nickname.empty() ? account.info.account : account.info.nickname;
    const std::string head = fieldOf(request, "head");
    // "NULL" stands for no picture; joinRoom knows the same word and does not let it replace a
    // picture on a return to the seat.
    seat.head = head.empty() ? "NULL" : head;
    seat.userId = account.info.userId;
    return seat;
}

Groups LocalServers::Impl::seatRecords(const Room& room) const {
    Groups groups;
    for (const auto& seat : room.seats)
        if (seat)
            groups.emplace_back(seat->account, seatRecord(room, *seat));
    return groups;
}

// Empty seats are left out, so a position in info.seats is not a seat number. With seats 0 and 2
// taken the list has two entries, and the second carries index 2.
RoomInfo LocalServers::Impl::roomInfo(const Room& room) const {
    RoomInfo info;
    info.number = room.number;
    info.server = room.server;
    info.mode = room.mode;
    info.rounds = room.rounds;
    info.roundIndex = room.roundIndex;
    info.owner = room.owner;
    info.phase = room.phase;
    info.finished = room.finished();
    info.voting = room.voting;
    for (size_t i = 0; i < room.seats.size(); ++i) {
        if (!room.seats[i])
            continue;
        const Seat& s = *room.seats[i];
        info.seats.push_back(SeatInfo{s.account, s.nickname, static_cast<int>(i), s.bot, s.online,
                                      s.ready, s.arranged, s.roomPoints, s.hand});
    }
    return info;
}

// Joins one "account:nickname:points}" piece per taken seat, in seat order, for example
// "ann:Ann:12}bob:Bob:-12}". A room with nobody seated gives "0", the same text an account gets
// when it enters a new game.
std::string LocalServers::Impl::resultText(const Room& room) const {
    std::string text;
    for (const auto& seat : room.seats)
        if (seat)
            text += seat->account + ":" + seat->nickname + ":" + num(seat->roomPoints) + "}";
    return text.empty() ? "0" : text;
}

// Returns an empty string when the server has reached its room limit or no free number was found;
// createRoom answers both as busy.
std::string LocalServers::Impl::newRoomNumber(int server, int mode) {
    int count = 0;
    for (const auto& entry : rooms_)
        count += entry.second.server == server ? 1 : 0;
    if (count >= options_.maxRoomsPerServer)
        return {};
    const std::string prefix = LocalServers::roomPrefix(server, mode);
    std::uniform_int_distribution<int> pick(1, 9999);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // The first 100 tries are random. After that the try counter itself is the number, so 100
        // to 9999 are walked through in order and a crowded range still yields a free number.
        std::string digits = num(attempt < 100 ? pick(rng_) : attempt);
        // Pads to four digits, so 57 becomes "0057". The values have at most four digits, so the
        // subtraction cannot go below zero. joinRoom takes numbers of six digits, which leaves two
        // for the prefix.
        digits.insert(0, 4 - digits.size(), '0');
        const std::string number = prefix + digits;
        if (rooms_.count(number) == 0)
            return number;
    }
    return {};
}

// Checks the price without taking it; deal charges later, through chargeOwner. Divisions round
// down, with a minimum of one card: 20 rounds at 8 per card need 2, which 1 card and 25 gold at 10
// per card cover, as 1 + 2 = 3. The inner max calls keep a zero option from dividing by zero.
bool LocalServers::Impl::affordable(const Account& account, int rounds) const {
    const int need = std::max(1, rounds / std::max(1, options_.roundsPerCard));
    return account.info.cards + account.info.gold / std::max(1, options_.goldPerCard) >= need;
}

// Uses up cards first, then gold. With 3 needed, 1 card held and 10 gold per card, the card goes
// and 20 gold follows. The need is worked out as in affordable, so a change to the price must be
// made in both.
bool LocalServers::Impl::chargeOwner(Room& room) {
    Account* owner = findAccount(room.owner);
    if (owner == nullptr)
        return false;
    int need = std::max(1, room.rounds / std::max(1, options_.roundsPerCard));
    const int fromCards = std::min(need, std::max(0, owner->info.cards));
    owner->info.cards -= fromCards;
    need -= fromCards;
    if (need > 0) {
        // A missing card is paid in gold; what even the gold cannot cover is let go.
        owner->info.gold = std::max(0, owner->info.gold - need * options_.goldPerCard);
    }
    return true;
}

// Runs `fn` on the room after the bot delay, or at once when the delay is zero or less. In the
// direct case `fn` has finished before this returns and may have dealt or even erased the room, so
// callers make this their last step.
void LocalServers::Impl::later(const std::string& number, std::function<void(Room&)> fn) {
    if (options_.botDelay <= 0) {
        if (Room* room = findRoom(number))
            fn(*room);
        return;
    }
    // Captures the number instead of the room, because the room can be erased while the timer
    // runs; then nothing happens. Other state may have changed too, so each `fn` that depends on a
    // phase or a vote checks it again.
    after(options_.botDelay, [this, number, fn] {
        locked([&] {
            if (Room* room = findRoom(number))
                fn(*room);
        });
    });
}

// ---- messages

void LocalServers::Impl::gameLogin(const ConnectionPtr& conn, const Packet& packet) {
    Fields f;
    parseFields(packet.body, f);
    const std::string name = fieldOf(f, "name");
    const std::string pass = fieldOf(f, "pass");
    Account* account = findAccount(name);
    // An unknown name, a wrong password and a blocked account get the same answer, so the client
    // cannot tell them apart.
    if (account == nullptr || !passwordMatches(*account, pass) || account->info.blocked) {
        sendTo(conn, bare(MSG_LOGIN_REFUSED, name));
        return;
    }
    // From here on the connection speaks for this account. handleGame takes the player from this
    // field and not from the name in later packets.
    conn->account = name;
    // The key is server and name, so a second login on the same server takes the place of the
    // first connection, while logins on other servers stay.
    sessions_[{conn->server, name}] = conn;
    Managers answer;
    answer.emplace_back("userdb", Groups{{"userdb", userdbFields(*account)}});
    answer.emplace_back(
        "playerdb",
        Groups{{"playerdb", {{"name", name}, {"pass", pass}, {"binding", account->info.binding}}}});
    sendTo(conn, Packet{name, MSG_LOGIN_OK, kManagersBody, managersText(answer)});
}

// Works in stages: login, then messages that need a login, then create and join, which need no
// room yet, and last the messages for the player's room. Each stage may rely on what the earlier
// ones checked.
void LocalServers::Impl::handleGame(const ConnectionPtr& conn, const Packet& packet) {
    if (packet.id == MSG_LOGIN) {
        gameLogin(conn, packet);
        return;
    }
    const std::string account = conn->account;
    if (account.empty()) {
        if (packet.id == MSG_CREATE_ROOM)
            sendTo(conn, bare(MSG_CREATE_ROOM_REFUSED, packet.name));
        else if (packet.id == MSG_JOIN_ROOM)
            sendTo(conn, bare(MSG_JOIN_ROOM_QUIT, packet.name));
        else
            hostkit::logText("localserver: message " + num(packet.id) + " before a login; ignored");
        return;
    }
    // Stays empty for another body type; createRoom and joinRoom then judge the missing fields
    // themselves.
    Fields fields;
    if (packet.bodyType == kFieldsBody)
        parseFields(packet.body, fields);
    if (packet.id == MSG_CREATE_ROOM) {
        createRoom(conn, account, fields);
        return;
    }
    if (packet.id == MSG_JOIN_ROOM) {
        joinRoom(conn, account, fields);
        return;
    }
    Room* room = roomOf(account);
    // A room on another game server counts as no room here. Leaving is still answered with
    // success, so a client whose room has already ended can get out of its table.
    if (room == nullptr || room->server != conn->server) {
        if (packet.id == MSG_LEAVE_ROOM)
            sendTo(conn, bare(MSG_LEAVE_ROOM_OK, account));
        else if (packet.id == MSG_READY)
            sendTo(conn, bare(MSG_READY_REFUSED, account));
        else
            hostkit::logText("localserver: message " + num(packet.id) + " outside a room; ignored");
        return;
    }
    // Handlers such as leave and vote can erase the room, so each case returns without touching it
    // again.
    switch (packet.id) {
    case MSG_READY:
        ready(*room, account);
        return;
    case MSG_ARRANGE: {
        Groups groups;
        if (packet.bodyType == kGroupsBody)
            parseGroups(packet.body, groups);
        arrange(*room, account, groups);
        return;
    }
    case MSG_CHAT:
        chat(*room, account, packet);
        return;
    case MSG_LEAVE_ROOM:
        leave(*room, account);
        return;
    case MSG_DISSOLVE:
        askDissolve(*room, account);
        return;
    case MSG_DISSOLVE_AGREE:
    case MSG_DISSOLVE_DISAGREE:
        vote(*room, account, packet.id == MSG_DISSOLVE_AGREE);
        return;
    case MSG_EXTEND:
        extend(*room, account);
        return;
    case MSG_RESUME_ARRANGING:
    case MSG_RESUME_SHOWDOWN:
    case MSG_RESEND_CARDS:
        resumeAnswers(*room, account, packet.id);
        return;
    default:
        hostkit::logText("localserver: a game server ignores message " + num(packet.id));
        return;
    }
}

void LocalServers::Impl::createRoom(const ConnectionPtr& conn, const std::string& account,
                                    const Fields& f) {
    Account* owner = findAccount(account);
    const int rounds = intOf(fieldOf(f, "GameNumber"), 0);
    // The client sends one less than the number of players: 1 means two seats, 3 means four. The
    // mode is from here on the seat count, and a sent 0 becomes 1 and is refused below.
    const int mode = intOf(fieldOf(f, "RoomMode"), 0) + 1;
    const int selectHorse = intOf(fieldOf(f, "SelectHorse"), 0);
    const int horseSuit = intOf(fieldOf(f, "HorseSuit"), 0);
    const int horsePoint = intOf(fieldOf(f, "HorsePoint"), 0);
    // Either no horse card is chosen, or it has a suit from 1 to 4 and a point from 2 to 14. The
    // ace counts as 14, as in arrange, so a point of 1 is refused here.
    const bool validHorse =
        selectHorse == 0 || (selectHorse == 1 && horseSuit >= 1 && horseSuit <= 4 &&
                             horsePoint >= 2 && horsePoint <= 14);
    const auto& options = options_.roundOptions;
    if (owner == nullptr || mode < 2 || mode > 4 || !validHorse ||
        std::find(options.begin(), options.end(), rounds) == options.end() ||
        roomOf(account) != nullptr) {
        sendTo(conn, bare(MSG_CREATE_ROOM_REFUSED, account));
        return;
    }
    // Nothing is paid yet. The charge comes with the first deal, so a room closed before that
    // costs the owner nothing.
    if (!affordable(*owner, rounds)) {
        sendTo(conn, bare(MSG_CREATE_ROOM_NO_CARDS, account));
        return;
    }
    const std::string number = newRoomNumber(conn->server, mode);
    if (number.empty()) {
        sendTo(conn, bare(MSG_CREATE_ROOM_BUSY, account));
        return;
    }
    // newRoomNumber returned a number not in use, so this makes a fresh room. All checks come
    // before it, so a refused request leaves no half-made room behind.
    Room& room = rooms_[number];
    room.number = number;
    room.server = conn->server;
    room.mode = mode;
    room.rounds = rounds;
    room.owner = account;
    room.selectHorse = selectHorse;
    // A suit or point sent without choosing a horse is dropped, so the seat records do not show a
    // card that is not in play.
    room.horseSuit = selectHorse != 0 ? horseSuit : 0;
    room.horsePoint = selectHorse != 0 ? horsePoint : 0;
    room.seats.resize(static_cast<size_t>(mode));
    room.seats[0] = playerSeat(*owner, 0, f);
    owner->info.totalRoundPoint = "0";
    owner->lastRoom = number;
    sendTo(conn, Packet{account, MSG_CREATE_ROOM_OK, kFieldsBody,
                        fieldsText({{"roomNumber", number}, {"SeatNum", "0"}})});
    // Comes after the answer because without a delay the bots sit down at once, and the owner
    // should know the room before hearing who joined. The count may exceed the free seats;
    // seatBots stops when the table is full.
    if (options_.autoBots)
        later(number, [this](Room& r) { seatBots(r, r.mode); });
}

void LocalServers::Impl::joinRoom(const ConnectionPtr& conn, const std::string& account,
                                  const Fields& f) {
    Account* joiner = findAccount(account);
    const std::string number = fieldOf(f, "roomNumber");
    Room* room = allDigits(number) && number.size() == 6 ? findRoom(number) : nullptr;
    if (joiner == nullptr)
        return;
    if (room == nullptr || room->server != conn->server) {
        // A room this player sat in and that has ended since: gone, not unknown.
        sendTo(conn,
               bare(number == joiner->lastRoom ? MSG_RESUME_ROOM_GONE : MSG_JOIN_ROOM_NOT_FOUND,
                    account));
        return;
    }
    // The player already has a seat here, so this is a return and not a new join. The seat keeps
    // its hand, points and flags.
    if (Seat* seat = room->seatOf(account)) {
        seat->online = true;
        const std::string head = fieldOf(f, "head");
        if (!head.empty() && head != "NULL")
            seat->head = head;
        const Fields sat = sitDown(*room, *seat);
        // Once play has begun the client gets seats, round and phase to rebuild the table. In a
        // waiting room, also after an extension that has not been dealt yet, the plain join answer
        // is enough.
        if (room->started() || room->phase != RoomPhase::Waiting) {
            Managers answer;
            answer.emplace_back("RoomSeatInfo", seatRecords(*room));
            answer.emplace_back("RoomGameState",
                                Groups{{"GameState",
                                        {{"RoundCount", num(room->rounds)},
                                         {"RoundIndex", num(room->roundIndex)},
                                         {"CurrGameState", num(static_cast<int>(room->phase))}}}});
            sendTo(conn, Packet{account, MSG_RESUME_ROOM, kManagersBody, managersText(answer)});
            broadcast(*room, Packet{"", MSG_PLAYER_SAT, kFieldsBody, fieldsText(sat)}, account);
            // Tells the others whether the returned player has already laid out their cards, which
            // the sit-down message does not contain.
            if (room->phase == RoomPhase::Arranging)
                broadcast(*room,
                          Packet{"", MSG_ARRANGE_STATE, kFieldsBody,
                                 fieldsText({{"Account", account},
                                             {"MchState", seat->arranged ? "1" : "0"}})},
                          account);
        } else {
            sendTo(conn,
                   Packet{account, MSG_JOIN_ROOM_OK, kGroupsBody, groupsText(seatRecords(*room))});
            broadcast(*room, Packet{"", MSG_PLAYER_SAT, kFieldsBody, fieldsText(sat)}, account);
        }
        return;
    }
    // An unreadable mode becomes 0 and matches any room. A readable one must fit: RoomMode 2
    // becomes 3 and is refused in a room for four.
    const int mode = intOf(fieldOf(f, "RoomMode"), -1) + 1;
    auto free = std::find_if(room->seats.begin(), room->seats.end(),
                             [](const auto& s) { return !s.has_value(); });
    if (free == room->seats.end() || roomOf(account) != nullptr ||
        (mode != 0 && mode != room->mode)) {
        sendTo(conn, bare(MSG_JOIN_ROOM_REFUSED, account));
        return;
    }
    *free = playerSeat(*joiner, static_cast<int>(free - room->seats.begin()), f);
    joiner->info.totalRoundPoint = "0";
    joiner->lastRoom = number;
    sendTo(conn, Packet{account, MSG_JOIN_ROOM_OK, kGroupsBody, groupsText(seatRecords(*room))});
    broadcast(*room, Packet{"", MSG_PLAYER_SAT, kFieldsBody, fieldsText(sitDown(*room, **free))},
              account);
    // The last free seat was just taken, so bots that waited for a full table can now get ready.
    if (room->seatedCount() == room->mode)
        botsReady(*room);
}

// Fills up to `count` free seats from the lowest index. Each bot is announced as it sits, and a
// table that is full afterwards goes on to botsReady.
void LocalServers::Impl::seatBots(Room& room, int count) {
    for (size_t i = 0; i < room.seats.size() && count > 0; ++i) {
        if (room.seats[i])
            continue;
        Seat bot;
        bot.index = static_cast<int>(i);
        bot.bot = true;
        // The room number in the name keeps bots of different rooms apart, which roomOf and the
        // vote need, as they go by account. Nicknames count from one, so the bot in seat 2 is
        // "Bot3".
        bot.account = "bot" + room.number + "_" + num(bot.index);
        bot.nickname = "Bot" + num(bot.index + 1);
        bot.head = "http://127.0.0.1/head/bot.png";
        bot.userId = "0";
        room.seats[i] = bot;
        --count;
        broadcast(room, Packet{"", MSG_PLAYER_SAT, kFieldsBody, fieldsText(sitDown(room, bot))});
    }
    if (room.seatedCount() == room.mode)
        botsReady(room);
}

// May be asked for more than once for the same table: bots that are already ready are skipped, and
// nothing happens when cards are out, the game is over or a seat is empty.
void LocalServers::Impl::botsReady(Room& room) {
    later(room.number, [this](Room& r) {
        if (r.phase == RoomPhase::Arranging || r.finished() || r.seatedCount() < r.mode)
            return;
        std::vector<std::string> bots;
        for (const auto& seat : r.seats)
            if (seat && seat->bot && !seat->ready)
                bots.push_back(seat->account);
        // A ready can start the deal, which changes the seats: go by account.
        for (const std::string& bot : bots)
            if (r.phase != RoomPhase::Arranging)
                ready(r, bot);
    });
}

void LocalServers::Impl::botsArrange(Room& room) {
    // The round is remembered so that a timer left over from an earlier round does not lay out the
    // cards of a newer one.
    const int round = room.roundIndex;
    later(room.number, [this, round](Room& r) {
        if (r.phase != RoomPhase::Arranging || r.roundIndex != round)
            return;
        for (auto& seat : r.seats) {
            // The phase is tested again for each seat because the last accept can finish the round
            // inside this loop.
            if (seat && seat->bot && !seat->arranged && r.phase == RoomPhase::Arranging) {
                // Bots go straight to accept and skip the checks in arrange, so botArrangement
                // itself must return the dealt cards in valid rows. A dealt special type is
                // claimed whenever there is one.
                Arranged rows{botArrangement(seat->hand, seat->dealtSpecial), seat->dealtSpecial};
                accept(r, *seat, rows);
            }
        }
    });
}

// Possible before the first round and between rounds. The online count must reach the mode, so
// with four seats and one player away the others are refused until that player returns.
void LocalServers::Impl::ready(Room& room, const std::string& account) {
    Seat* seat = room.seatOf(account);
    if (seat == nullptr || room.phase == RoomPhase::Arranging || room.finished() ||
        room.onlineCount() < room.mode) {
        sendAccount(room.server, account, bare(MSG_READY_REFUSED, account));
        return;
    }
    seat->ready = true;
    sendAccount(room.server, account, bare(MSG_READY_OK, account));
    broadcast(room, Packet{"", MSG_PLAYER_READY, kFieldsBody, fieldsText({{"Account", account}})},
              account);
    // An empty seat counts as not ready. deal relies on this, since it opens each seat without
    // checking that someone sits there.
    const bool all = std::all_of(room.seats.begin(), room.seats.end(),
                                 [](const auto& s) { return s && s->ready; });
    if (all)
        deal(room);
}

void LocalServers::Impl::deal(Room& room) {
    room.roundIndex += 1;
    room.extendedBy.clear();
    // extend sets the round back to 0, so a further game is charged here as well, then to the
    // player who extended.
    if (room.roundIndex == 1)
        chargeOwner(room);
    // A deck set beforehand is used when it covers 13 cards a seat, 26 for two players; otherwise
    // a shuffled one is. It is cleared either way, so it serves one deal at most and a deck that
    // is too short is dropped.
    std::vector<Card> deck =
        nextDeck_.size() >= 13 * room.seats.size() ? nextDeck_ : shuffledDeck(rng_);
    nextDeck_.clear();
    room.phase = RoomPhase::Arranging;
    size_t at = 0;
    for (auto& seat : room.seats) {
        seat->ready = false;
        seat->arranged = false;
        seat->rows = Arranged{};
        // Seats take consecutive blocks: cards 0 to 12 go to seat 0, cards 13 to 25 to seat 1, and
        // so on.
        seat->hand.assign(deck.begin() + static_cast<long>(at),
                          deck.begin() + static_cast<long>(at + 13));
        at += 13;
        // Kept with the seat because arrange accepts a claimed special type if it equals this one.
        seat->dealtSpecial = specialTypeOf(seat->hand);
        if (!seat->bot)
            sendAccount(room.server, seat->account,
                        Packet{seat->account, MSG_DEAL, kGroupsBody,
                               groupsText(dealGroups(*seat, room.roundIndex))});
    }
    // Must follow the loop. Without a delay the bots lay out their cards right here, and they need
    // their hands and the cleared flags of all seats, or accept could take last round's flags for
    // a finished round.
    botsArrange(room);
}

// Checks a player's layout before accept stores it. Groups "0" to "12" hold the cards from front
// to back: 3 in front, 5 in the middle, 5 at the back. A refusal changes nothing, so the player
// can send another layout.
void LocalServers::Impl::arrange(Room& room, const std::string& account, const Groups& groups) {
    Seat* seat = room.seatOf(account);
    if (seat == nullptr)
        return;
    auto refuse = [&](int id) { sendAccount(room.server, account, bare(id, account)); };
    if (room.phase != RoomPhase::Arranging || seat->arranged) {
        refuse(MSG_ARRANGE_REFUSED);
        return;
    }
    Arranged rows;
    for (int i = 0; i < 13; ++i) {
        const Fields* card = groupOf(groups, num(i));
        if (card == nullptr) {
            refuse(MSG_ARRANGE_REFUSED);
            return;
        }
        int point = intOf(fieldOf(*card, "PokerPoint"), 0);
        // The client may send the ace as 1; hands hold it as 14, and without this the comparison
        // with the dealt cards would fail.
        point = point == 1 ? 14 : point;
        rows.cards.push_back(Card{point, intOf(fieldOf(*card, "PokerSuit"), 0)});
    }
    const Fields* special = groupOf(groups, "PokerSpecialType");
    // No such group means no claim. A group with an unreadable type becomes -1, which is not taken
    // for "no claim".
    rows.special = special != nullptr ? intOf(fieldOf(*special, "SpecialType"), -1) : 0;
    // The layout must consist of the cards dealt to this seat, so a card cannot be swapped for a
    // better one. A special type may be left unclaimed, but not replaced by another.
    if (!sameCards(rows.cards, seat->hand) ||
        (rows.special != 0 && rows.special != seat->dealtSpecial)) {
        refuse(MSG_ARRANGE_REFUSED);
        return;
    }
    // A claimed special type is not laid out in rows of rising strength, so the order check
    // applies to ordinary layouts. Its failure has its own message id.
    if (rows.special == 0) {
        const std::vector<Card> front(rows.cards.begin(), rows.cards.begin() + 3);
        const std::vector<Card> middle(rows.cards.begin() + 3, rows.cards.begin() + 8);
        const std::vector<Card> back(rows.cards.begin() + 8, rows.cards.end());
        if (!rowsInOrder(front, middle, back)) {
            refuse(MSG_ARRANGE_REFUSED_OTHER);
            return;
        }
    }
    accept(room, *seat, rows);
}

// The common end for humans and bots. The last layout finishes the round within this call, so the
// phase can be Results on return.
void LocalServers::Impl::accept(Room& room, Seat& seat, const Arranged& rows) {
    seat.rows = rows;
    seat.arranged = true;
    const std::string account = seat.account;
    if (!seat.bot)
        sendAccount(room.server, account, bare(MSG_ARRANGE_OK, account));
    broadcast(room,
              Packet{"", MSG_PLAYER_ARRANGED, kFieldsBody, fieldsText({{"Account", account}})},
              account);
    const bool all = std::all_of(room.seats.begin(), room.seats.end(),
                                 [](const auto& s) { return s && s->arranged; });
    if (all)
        finishRound(room);
}

void LocalServers::Impl::finishRound(Room& room) {
    // Collected in seat order, so scores[i] belongs to seats[i]. All seats are taken, because
    // leave refuses while cards are being arranged.
    std::vector<Arranged> hands;
    for (const auto& seat : room.seats)
        hands.push_back(seat->rows);
    const std::vector<RoundScore> scores = scoreRound(hands, options_.specialBonus);
    const int players = static_cast<int>(room.seats.size());
    std::string sweeper;
    for (int i = 0; i < players; ++i)
        if (players >= 3 && scores[static_cast<size_t>(i)].swept == players - 1)
            sweeper = room.seats[static_cast<size_t>(i)]->account;
    Managers handsText, scoresText;
    for (int i = 0; i < players; ++i) {
        Seat& seat = *room.seats[static_cast<size_t>(i)];
        const RoundScore& score = scores[static_cast<size_t>(i)];
        // Added before the record is written, so PointTotal includes this round: 5 points and a
        // score of -3 give "2".
        seat.roomPoints += score.total;
        if (Account* account = findAccount(seat.account))
            account->info.totalPoint += score.total;
        Groups cards;
        for (size_t c = 0; c < seat.rows.cards.size(); ++c)
            cards.emplace_back(num(static_cast<int>(c)),
                               Fields{{"PokerPoint", num(seat.rows.cards[c].point)},
                                      {"PokerSuit", num(seat.rows.cards[c].suit)}});
        cards.emplace_back("PokerSpecialType", Fields{{"SpecialType", num(seat.rows.special)}});
        cards.emplace_back("SeatPos", Fields{{"Pos", num(i)}});
        handsText.emplace_back(seat.account, std::move(cards));
        Fields settle{{"PointAll", num(score.total)},
                      {"PointTotal", num(seat.roomPoints)},
                      {"Point1", num(score.rows[0])},
                      {"Point2", num(score.rows[1])},
                      {"Point3", num(score.rows[2])},
                      {"NickName", seat.nickname},
                      {"KillOthersTimes", sweeper.empty() ? "0" : "1"}};
        if (!sweeper.empty())
            settle.emplace_back("KillOthersName", sweeper);
        scoresText.emplace_back(seat.account, Groups{{"SettlePoint", std::move(settle)}});
    }
    // Kept so that resumeAnswers can send the same results to a player who was away when they went
    // out.
    room.lastHands = managersText(handsText);
    room.lastScores = managersText(scoresText);
    room.phase = RoomPhase::Results;
    // Everyone must get ready again before the next deal.
    for (auto& seat : room.seats)
        seat->ready = false;
    broadcast(room, Packet{"", MSG_ALL_HANDS, kManagersBody, room.lastHands});
    broadcast(room, Packet{"", MSG_SCORES, kManagersBody, room.lastScores});
    // After the last round the result is stored with the accounts, but the room stays, so players
    // can still leave or extend it.
    if (room.finished()) {
        const std::string result = resultText(room);
        for (const auto& seat : room.seats)
            if (Account* account = findAccount(seat->account))
                account->info.totalRoundPoint = result;
        return;
    }
    botsReady(room);
}

void LocalServers::Impl::chat(Room& room, const std::string& account, const Packet& packet) {
    Fields f;
    parseFields(packet.body, f);
    const std::string chatId = fieldOf(f, "ChatID");
    const std::string sex = fieldOf(f, "Sex");
    if (chatId.empty())
        return;
    const int phrase = intOf(chatId, 0);
    // Phrases 1 to 12 use one message id, anything else the other, including text that is not a
    // number. The ChatID itself is passed on unchanged. The sender receives the message too.
    const int id = phrase >= 1 && phrase <= 12 ? MSG_PLAYER_CHAT : MSG_PLAYER_CHAT_ALT;
    broadcast(room, Packet{"", id, kFieldsBody,
                           fieldsText({{"Account", account},
                                       {"ChatID", chatId},
                                       {"Sex", sex.empty() ? "1" : sex}})});
}

void LocalServers::Impl::leave(Room& room, const std::string& account) {
    // A game that has begun and is not over can be ended by a vote, not by walking out. Before the
    // first deal and after the last round leaving is free.
    if (room.phase == RoomPhase::Arranging || (room.started() && !room.finished())) {
        sendAccount(room.server, account, bare(MSG_LEAVE_ROOM_REFUSED, account));
        return;
    }
    if (Account* leaver = findAccount(account))
        leaver->lastRoom.clear();
    sendAccount(room.server, account, bare(MSG_LEAVE_ROOM_OK, account));
    // Before the start the room depends on its owner, so it closes for everyone. The owner is
    // passed as the exception: they already have their answer, and their cleared lastRoom must
    // stay cleared.
    if (!room.started() && room.owner == account) {
        endRoom(room, MSG_ROOM_CLOSED, account);
        return;
    }
    // The seat is emptied before the message goes out, so the leaver does not get it.
    for (auto& seat : room.seats)
        if (seat && seat->account == account)
            seat.reset();
    broadcast(room, Packet{"", MSG_PLAYER_LEFT, kFieldsBody, fieldsText({{"Nameid", account}})});
    const auto human = std::find_if(room.seats.begin(), room.seats.end(),
                                    [](const auto& s) { return s && !s->bot; });
    // Bots alone do not keep a room; `room` is gone after the erase.
    if (human == room.seats.end()) {
        const std::string number = room.number;
        rooms_.erase(number);
        return;
    }
    // Ownership passes to the human in the lowest seat.
    if (room.owner == account)
        room.owner = (*human)->account;
    // Bots that were ready stay so; a table that is not full cannot deal.
}

// Tells the seated humans, stores the result if play had begun, and erases the room. `room` and
// pointers to its seats are invalid afterwards.
void LocalServers::Impl::endRoom(Room& room, int closingId, const std::string& except) {
    const bool withResult = room.started();
    const std::string result = resultText(room);
    broadcast(room, bare(closingId), except);
    for (const auto& seat : room.seats) {
        if (!seat || seat->bot)
            continue;
        if (Account* account = findAccount(seat->account)) {
            if (seat->account != except)
                account->lastRoom = room.number;
            if (withResult)
                account->info.totalRoundPoint = result;
        }
    }
    const std::string number = room.number; // the key must outlive the erase
    rooms_.erase(number);
}

void LocalServers::Impl::askDissolve(Room& room, const std::string& account) {
    // Without a running game no vote is needed, since leave works then.
    if (!room.started() || room.finished()) {
        sendAccount(room.server, account, bare(MSG_DISSOLVE_REFUSED, account));
        return;
    }
    sendAccount(room.server, account, bare(MSG_DISSOLVE_WAIT, account));
    // Asking while a vote is running counts as agreeing to it.
    if (room.voting) {
        room.agreed.insert(account);
        checkVote(room);
        return;
    }
    room.voting = true;
    room.agreed = {account};
    for (const auto& seat : room.seats)
        if (seat && !seat->bot && !seat->online)
            room.agreed.insert(seat->account); // nobody there to ask
    broadcast(room, bare(MSG_DISSOLVE_VOTE), account);
    // Bots agree after the delay. The check also runs at a table without bots and so ends the vote
    // when all other players are offline. A refusal in the meantime clears `voting`, and the late
    // agreement is dropped.
    later(room.number, [this](Room& r) {
        if (!r.voting)
            return;
        for (const auto& seat : r.seats)
            if (seat && seat->bot)
                r.agreed.insert(seat->account);
        checkVote(r);
    });
}

// Passes once each taken seat has agreed; empty seats have no say. Success erases the room, so
// callers must not use it afterwards.
void LocalServers::Impl::checkVote(Room& room) {
    for (const auto& seat : room.seats)
        if (seat && room.agreed.count(seat->account) == 0)
            return;
    dissolve(room);
}

void LocalServers::Impl::vote(Room& room, const std::string& account, bool agree) {
    if (!room.voting)
        return;
    // One refusal ends the vote for all, and the agreements are forgotten, so a new request starts
    // from nothing.
    if (!agree) {
        room.voting = false;
        room.agreed.clear();
        broadcast(room, bare(MSG_DISSOLVE_REFUSED));
        return;
    }
    room.agreed.insert(account);
    checkVote(room);
}

void LocalServers::Impl::dissolve(Room& room) {
    endRoom(room, MSG_DISSOLVE_DONE);
}

// Starts another game of the same length in a finished room. The extender becomes the owner and
// pays at the next deal, so the price is checked here and not taken.
void LocalServers::Impl::extend(Room& room, const std::string& account) {
    Account* extender = findAccount(account);
    Seat* seat = room.seatOf(account);
    if (extender == nullptr || seat == nullptr)
        return;
    if (!room.finished()) {
        // Someone else has extended already and the new game has not been dealt, so the player is
        // told who did it. If that person no longer sits here, their account is shown in place of
        // the nickname.
        if (!room.extendedBy.empty() && room.roundIndex == 0 && room.extendedBy != account) {
            const Seat* by = room.seatOf(room.extendedBy);
            sendAccount(
                room.server, account,
                Packet{account, MSG_EXTEND_NOTICE, kFieldsBody,
                       fieldsText({{"NickName", by != nullptr ? by->nickname : room.extendedBy}})});
        }
        return;
    }
    if (!affordable(*extender, room.rounds)) {
        hostkit::logText("localserver: an extension the player cannot pay for; ignored");
        return;
    }
    room.owner = account;
    room.roundIndex = 0;
    // Back to waiting, so that joinRoom treats returning players as in a new room and empty seats
    // can be filled before the first deal.
    room.phase = RoomPhase::Waiting;
    room.extendedBy = account;
    room.lastHands.clear();
    room.lastScores.clear();
    for (auto& s : room.seats) {
        if (!s)
            continue;
        s->roomPoints = 0;
        s->ready = false;
        s->arranged = false;
        if (Account* a = findAccount(s->account))
            a->info.totalRoundPoint = "0";
    }
    sendAccount(room.server, account, bare(MSG_EXTEND_OK, account));
    broadcast(room,
              Packet{"", MSG_PLAYER_EXTENDED, kFieldsBody,
                     fieldsText({{"Account", account}, {"NickName", seat->nickname}})},
              account);
    // With an empty seat the bots wait; joinRoom calls them when the table is full again.
    if (room.seatedCount() == room.mode)
        botsReady(room);
}

// Sends a returning player the part of the table they ask for. Requests that do not fit the state,
// such as a resend of cards outside arranging, get no answer.
void LocalServers::Impl::resumeAnswers(Room& room, const std::string& account, int id) {
    Seat* seat = room.seatOf(account);
    if (seat == nullptr)
        return;
    if (id == MSG_RESUME_ARRANGING) {
        Groups groups{{"GameRoundNum", {{"RoundIndex", num(room.roundIndex)}}}};
        for (const auto& s : room.seats)
            if (s)
                groups.emplace_back("acc_" + s->account,
                                    Fields{{"MchState", s->arranged ? "1" : "0"}});
        sendAccount(room.server, account,
                    Packet{account, MSG_RESUME_ARRANGING_ANSWER, kGroupsBody, groupsText(groups)});
    } else if (id == MSG_RESUME_SHOWDOWN) {
        // Filled by finishRound and emptied by extend. A new deal does not clear it, so during a
        // round this still answers with the results of the round before.
        if (!room.lastHands.empty()) {
            sendAccount(room.server, account,
                        Packet{account, MSG_ALL_HANDS, kManagersBody, room.lastHands});
            sendAccount(room.server, account,
                        Packet{account, MSG_SCORES, kManagersBody, room.lastScores});
        }
    } else if (room.phase == RoomPhase::Arranging) {
        sendAccount(room.server, account,
                    Packet{account, MSG_RESEND_CARDS_ANSWER, kGroupsBody,
                           groupsText(dealGroups(*seat, room.roundIndex))});
    }
}

} // namespace localserver
