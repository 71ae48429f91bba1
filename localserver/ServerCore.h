#pragma once
// Inside the stand-in servers: connections, the timer thread, accounts, rooms and the message
// handlers. One mutex (Impl::mutex_) guards the accounts, rooms, sessions, hooks and log; the
// handlers run under it and only queue what they send, which goes out on the sockets after the
// mutex is released, in the order it was queued.

#include "localserver/LocalServers.h"
#include "localserver/Rules.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace localserver {

// One accepted client.
struct Connection {
    int fd = -1;
    int server = kLoginServer;
    std::thread reader;
    std::atomic<bool> done{false};

    // Queued bytes (an empty entry means: close here), then written by whoever flushes.
    std::mutex queueMutex;
    std::deque<std::string> queue;
    std::mutex writeMutex;
    bool shut = false; // under writeMutex

    // Under Impl::mutex_.
    std::string account; // set by a successful login on this connection
    std::string token;   // the login server's name for the login answer
    bool named = false;  // the account has a nickname (the login may go on with 1003)

    ~Connection();
    void shutDown();
};
using ConnectionPtr = std::shared_ptr<Connection>;

struct Account {
    AccountInfo info;       // password left empty
    std::string passDigest; // of account and password
    std::string lastRoom;   // the room this account sat in last, kept after it is gone
};

struct Seat {
    int index = 0; // the logical seat
    std::string account;
    std::string nickname;
    std::string head;
    std::string userId;
    bool bot = false;
    bool online = true;
    bool ready = false;
    bool arranged = false;
    int roomPoints = 0;
    std::vector<Card> hand;
    int dealtSpecial = 0;
    Arranged rows;
};

struct Room {
    std::string number;
    int server = 0;
    int mode = 2;
    int rounds = 10;
    int roundIndex = 0;
    std::string owner;
    int selectHorse = 0;
    int horseSuit = 0;
    int horsePoint = 0;
    RoomPhase phase = RoomPhase::Waiting;
    std::vector<std::optional<Seat>> seats;
    bool voting = false;
    std::set<std::string> agreed;
    std::string extendedBy;
    std::string lastHands; // record texts of the last round's 20011 and 20012
    std::string lastScores;

    bool started() const { return roundIndex > 0; }
    bool finished() const { return phase == RoomPhase::Results && roundIndex >= rounds; }
    Seat* seatOf(const std::string& account);
    int seatedCount() const;
    int onlineCount() const;
};

class LocalServers::Impl {
public:
    explicit Impl(ServerOptions options);
    ~Impl();

    bool start(std::string* error);
    void stop();

    // ---- network (LocalServers.cpp)
    struct Listener {
        int fd = -1;
        uint16_t port = 0;
        int server = kLoginServer;
        std::thread acceptor;
    };
    void acceptLoop(Listener* listener);
    void readLoop(const ConnectionPtr& conn);
    void onPacket(const ConnectionPtr& conn, const Packet& packet);
    void applyHook(const ConnectionPtr& conn, const Packet& packet, const Hook& hook);
    void handle(const ConnectionPtr& conn, const Packet& packet);
    void onClosed(const ConnectionPtr& conn);
    // Runs fn under the mutex, then writes what it queued.
    void locked(const std::function<void()>& fn);
    void flushTouched();
    static void flush(const ConnectionPtr& conn);
    // After delay on the hostkit clock, on the timer thread; at once (inline) for 0.
    void after(hostkit::Micros delay, std::function<void()> fn);
    void timerLoop();

    // ---- sending (under mutex_)
    // Queues a packet (through the send hooks) or, in enqueue, wire bytes ("" closes there).
    void sendTo(const ConnectionPtr& conn, const Packet& packet);
    void enqueue(const ConnectionPtr& conn, const std::vector<std::string>& bytes);
    // What a hook puts on the wire for a packet: the packet itself for Answer.
    std::vector<std::string> hookBytes(const Hook& hook, const Packet& packet) const;
    void closeLater(const ConnectionPtr& conn);
    void sendAccount(int server, const std::string& account, const Packet& packet);
    ConnectionPtr session(int server, const std::string& account) const;
    bool takeHook(std::map<std::pair<int, int>, Hook>& hooks, int server, int id, Hook& out);

    // ---- accounts and the login server (LoginService.cpp), under mutex_
    Account* findAccount(const std::string& name);
    Account& createAccount(const AccountInfo& info);
    AccountInfo infoOf(const Account& account) const;
    Fields userdbFields(const Account& account) const;
    Fields serverRecord(int server, int mode) const;
    std::string gameTable() const;
    void handleLogin(const ConnectionPtr& conn, const Packet& packet);
    // The hall requests both kinds of server answer (ping, payments, invitation code).
    bool handleCommon(const ConnectionPtr& conn, const Packet& packet);
    bool passwordMatches(const Account& account, const std::string& password) const;

    // ---- game servers (GameService.cpp), under mutex_
    void handleGame(const ConnectionPtr& conn, const Packet& packet);
    void gameLogin(const ConnectionPtr& conn, const Packet& packet);
    void createRoom(const ConnectionPtr& conn, const std::string& account, const Fields& f);
    void joinRoom(const ConnectionPtr& conn, const std::string& account, const Fields& f);
    void ready(Room& room, const std::string& account);
    void deal(Room& room);
    void arrange(Room& room, const std::string& account, const Groups& groups);
    void accept(Room& room, Seat& seat, const Arranged& rows);
    void finishRound(Room& room);
    void leave(Room& room, const std::string& account);
    void askDissolve(Room& room, const std::string& account);
    void vote(Room& room, const std::string& account, bool agree);
    void dissolve(Room& room);
    void extend(Room& room, const std::string& account);
    void resumeAnswers(Room& room, const std::string& account, int id);
    void chat(Room& room, const std::string& account, const Packet& packet);
    // Bot work, botDelay later on the timer thread (at once for 0), if the room still exists.
    void later(const std::string& number, std::function<void(Room&)> fn);
    void checkVote(Room& room);
    void seatBots(Room& room, int count);
    void botsReady(Room& room);
    void botsArrange(Room& room);
    bool chargeOwner(Room& room);
    bool affordable(const Account& account, int rounds) const;
    // Sends closingId to everyone seated (but `except`) and removes the room.
    void endRoom(Room& room, int closingId, const std::string& except = "");
    Room* roomOf(const std::string& account);
    Room* findRoom(const std::string& number);
    void broadcast(Room& room, const Packet& packet, const std::string& except = "");
    Fields seatRecord(const Room& room, const Seat& seat) const;
    // The 10305 body announcing a seat to the others.
    Fields sitDown(const Room& room, const Seat& seat) const;
    // A player's seat, from the account and the "head" of its request.
    Seat playerSeat(const Account& account, int index, const Fields& request) const;
    Groups seatRecords(const Room& room) const;
    std::string newRoomNumber(int server, int mode);
    RoomInfo roomInfo(const Room& room) const;
    std::string resultText(const Room& room) const;

    ServerOptions options_;
    PacketKey key_;

    mutable std::mutex mutex_;
    mutable std::condition_variable logChanged_;
    std::vector<ReceivedPacket> log_;
    std::map<std::pair<int, int>, Hook> hooks_;
    std::map<std::pair<int, int>, Hook> sendHooks_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, Room> rooms_;
    std::map<std::pair<int, std::string>, std::weak_ptr<Connection>> sessions_;
    std::vector<Card> nextDeck_;
    std::mt19937 rng_;
    int nextUserId_ = 100001;
    int nextToken_ = 1;
    std::vector<ConnectionPtr> touched_; // queued to since the last flush

    std::vector<std::unique_ptr<Listener>> listeners_; // login server first
    std::mutex connsMutex_;
    std::vector<ConnectionPtr> conns_;
    std::atomic<bool> stopping_{false};
    bool started_ = false;

    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    std::multimap<hostkit::Micros, std::function<void()>> timers_;
    bool timerStop_ = false;
    bool timerChanged_ = false;
    std::thread timer_;
};

} // namespace localserver
