#pragma once
// Stand-in login server and game servers on 127.0.0.1, for tests and for playing without the
// real servers. They speak the game's packets, keep accounts and rooms in memory for the life of
// the object, seat bots, deal, score (see localserver/README.md) and let a test bend any answer.
//
// Threads: one accept thread per server, one reader thread per client, one timer thread for
// delayed work; stop() joins them all. Delays run on the hostkit clock, so a test that advances
// the manual clock wakes them. The game itself never includes this folder.

#include "hostkit/base/Clock.h"
#include "localserver/Wire.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace localserver {

// The server argument of the hook and log calls: the login server, or a game server's index.
constexpr int kLoginServer = -1;

// What a hook does with a packet a client sent (or, for a send hook, with a packet the server
// is about to send), after `delay` on the hostkit clock.
enum class HookAction {
    Answer,    // the usual handling (with a delay: the server is slow)
    Replace,   // `replies` go to the client instead; the usual handling does not run
    Withhold,  // nothing at all: no handling, no answer
    Close,     // the server closes that client's connection
    Malformed, // a packet `malformedId` whose body of `malformedBodyType` does not parse
};

struct Hook {
    HookAction action = HookAction::Answer;
    hostkit::Micros delay = 0;
    std::vector<Packet> replies;
    int malformedId = 0; // 0: the id of the hooked packet
    int malformedBodyType = kFieldsBody;
    int uses = -1; // how many packets it takes before it is dropped; -1 for ever
};

struct ReceivedPacket {
    int server = kLoginServer;
    Packet packet;
};

struct AccountInfo {
    std::string account;
    std::string password; // written by addAccount; never read back
    std::string nickname; // empty: the first login asks for one
    std::string userId;   // empty in addAccount: one is given
    int gold = 0;
    int cards = 0;
    int totalPoint = 0;
    std::string binding = "0"; // "0": no invitation code bound yet
    bool blocked = false;
    int pendingCredit = 0; // paid into the account, collected by the next payment check
    // Read back only: the room the account is seated in ("0" and -1 when none) and the result
    // text of the last room that ended while it was seated ("0" when none).
    std::string roomNumber = "0";
    int seat = -1;
    std::string totalRoundPoint = "0";
};

struct Card {
    int point = 0; // 2..14, ace 14
    int suit = 0;  // 1..4, spades 4
};

struct SeatInfo {
    std::string account;
    std::string nickname;
    int seat = -1;
    bool bot = false;
    bool online = false;
    bool ready = false;
    bool arranged = false;
    int roomPoints = 0; // the room's score so far (TRPToNow)
    std::vector<Card> hand;
};

// 0 before the first deal (and after an extension), 1 while arranging, 2 once a round's
// scores are out.
enum class RoomPhase { Waiting = 0, Arranging = 1, Results = 2 };

struct RoomInfo {
    std::string number;
    int server = 0;
    int mode = 0; // seats: 2, 3 or 4
    int rounds = 0;
    int roundIndex = 0; // rounds dealt so far in this run
    std::string owner;
    RoomPhase phase = RoomPhase::Waiting;
    bool finished = false; // the last round's scores are out
    bool voting = false;
    std::vector<SeatInfo> seats; // seated players only, by seat
};

struct ServerOptions {
    uint16_t loginPort = 0;          // 0: the system picks
    int gameServers = 2;             // 1 to 10
    std::vector<uint16_t> gamePorts; // by index; missing or 0: picked
    uint32_t seed = 1;               // deals, room numbers and bots follow from it
    // The packet key; unset: the game's key in force when start() runs.
    std::optional<PacketKey> packetKey;
    bool openRegistration = true; // an unknown account at the login server is created
    bool maintenance = false;     // every login at the login server is answered 1005
    int startGold = 1000;
    int startCards = 10;
    int inviteGift = 3;     // room cards for binding an invitation code
    int roundsPerCard = 10; // a room of n rounds costs n / roundsPerCard room cards (at least 1)
    int goldPerCard = 100;  // gold that stands in for a missing room card
    int specialBonus = 3;   // what a special hand takes from each ordinary hand
    std::vector<int> roundOptions = {10, 20, 30};
    int maxRoomsPerServer = 200;
    bool autoBots = false;        // bots fill a room botDelay after a player creates it
    hostkit::Micros botDelay = 0; // bots sit, get ready, arrange and vote this long after
};

class LocalServers {
public:
    explicit LocalServers(ServerOptions options = {});
    ~LocalServers(); // stop()
    LocalServers(const LocalServers&) = delete;
    LocalServers& operator=(const LocalServers&) = delete;

    // Binds 127.0.0.1 and starts the threads; false with a reason when a port cannot be bound
    // (nothing is left running then). Once only.
    bool start(std::string* error);
    // Closes every client and listener and joins every thread. Accounts and rooms stay readable.
    void stop();

    uint16_t loginPort() const;
    uint16_t gamePort(int index) const;
    int gameServerCount() const;
    PacketKey packetKey() const;
    // The two-digit room-number prefix of a game server for a table size (2 to 4).
    static std::string roomPrefix(int server, int mode);

    // Hooks on what a client sends, by server and message id; a later hook replaces one set
    // before. Send hooks act on what a server sends instead (to anyone), by server and id.
    void setHook(int server, int messageId, Hook hook);
    void setSendHook(int server, int messageId, Hook hook);
    void clearHooks();

    // Every packet the servers received, in order of arrival, hooked ones included.
    std::vector<ReceivedPacket> received() const;
    size_t receivedCount(int server, int messageId) const;
    // Blocks until `count` packets of that id have reached that server; false after 10 s of
    // real time (a test fault, never part of a test's timing).
    bool awaitReceived(int server, int messageId, size_t count) const;

    // Accounts, in memory. addAccount replaces an account of that name.
    void addAccount(const AccountInfo& info);
    std::optional<AccountInfo> account(const std::string& name) const;
    bool creditPending(const std::string& name, int amount);

    std::vector<RoomInfo> rooms() const;
    std::optional<RoomInfo> room(const std::string& number) const;
    // Seats bots in the room's free seats (all of them for count < 0); the number seated.
    int addBots(const std::string& number, int count = -1);
    // The next deal takes its cards from this deck, 13 per seat in seat order (at least 13 per
    // seat, no card twice); later deals shuffle again.
    bool setNextDeck(const std::vector<Card>& deck);
    // Closes a room: 10700 to everyone seated; the room is gone.
    bool closeRoom(const std::string& number);

    // Sends a packet to an account's client on a server (its latest login there).
    bool push(int server, const std::string& account, const Packet& packet);
    // Closes an account's connection to a server, as a lost server would.
    bool dropClient(int server, const std::string& account);
    size_t clientCount(int server) const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace localserver
