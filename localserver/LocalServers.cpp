/*
 * Accepts loopback clients for a login server and one or more game servers, decodes their packets
 * and sends the answers. A packet goes from readLoop() to onPacket(), which logs it and looks for
 * a hook, then to handle() or applyHook(). Those work inside locked(), where answers are merely
 * queued; flush() writes them once mutex_ is free. Delayed work goes through after() to the timer
 * thread, which comes back in through locked(). stop() ends the threads in the order acceptors,
 * timer, readers. The LocalServers methods at the end reach the same state under the same locks.
 */
#include "localserver/ServerCore.h"

#include "CilentComm/SocketClient/MessageIds.h"

#include "Basic/EncryptKeys.h"
#include "hostkit/base/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace localserver {

namespace {

// recv may hand over fewer bytes than asked, so this loops until length is reached. A peer that
// closes half-way gives 0 and so false, like an error.
bool readAll(int fd, unsigned char* into, size_t length) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::recv(fd, into + got, length - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the
        // process; with it, send fails and the caller closes the connection.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Returns a listening socket the caller must close, or -1 with why set. bound is read back from
// the socket, since port 0 lets the system choose.
int listenOn(uint16_t port, uint16_t& bound, std::string& why) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        // The reason is built before close(), which may overwrite errno.
        why = "port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    bound = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// The descriptor is closed when the last ConnectionPtr goes, so its number cannot be reused for
// another client while a thread or a timer still holds this one.
Connection::~Connection() {
    if (fd >= 0)
        ::close(fd);
}

// Wakes a reader blocked in recv but leaves the descriptor open for the destructor to close.
void Connection::shutDown() {
    ::shutdown(fd, SHUT_RDWR);
}

LocalServers::Impl::Impl(ServerOptions options)
    : options_(std::move(options)), rng_(options_.seed) {
    // 0 becomes 1 and 12 becomes 10. The highest index is then 9, which keeps the server part of
    // roomPrefix() to one digit.
    options_.gameServers = std::max(1, std::min(10, options_.gameServers));
}

LocalServers::Impl::~Impl() {
    stop();
}

bool LocalServers::Impl::start(std::string* error) {
    // started_ is set once all ports are bound and stop() does not clear it, so a failed start may
    // be tried again but a stopped object cannot be restarted.
    if (started_) {
        if (error != nullptr)
            *error = "already started";
        return false;
    }
    // The key is settled before any thread exists, which lets readLoop() use it without a lock.
    if (options_.packetKey) {
        key_ = *options_.packetKey;
    } else {
        const tool::EncryptData pair = keys::packetKey();
        key_ = PacketKey{pair.seed, pair.key};
    }
    std::string why;
    // Counting from kLoginServer (-1) puts the login server at listeners_[0] and game server i at
    // i + 1. With two game servers the loop runs for -1, 0 and 1.
    for (int server = kLoginServer; server < options_.gameServers; ++server) {
        uint16_t wanted = server == kLoginServer ? options_.loginPort : 0;
        if (server >= 0 && static_cast<size_t>(server) < options_.gamePorts.size())
            wanted = options_.gamePorts[static_cast<size_t>(server)];
        auto listener = std::make_unique<Listener>();
        listener->server = server;
        listener->fd = listenOn(wanted, listener->port, why);
        if (listener->fd < 0) {
            // No acceptor runs yet, so closing the sockets bound so far is enough to undo the
            // start.
            for (auto& open : listeners_)
                ::close(open->fd);
            listeners_.clear();
            if (error != nullptr)
                *error = why;
            return false;
        }
        listeners_.push_back(std::move(listener));
    }
    started_ = true;
    timer_ = std::thread([this] { timerLoop(); });
    for (auto& listener : listeners_) {
        Listener* l = listener.get();
        l->acceptor = std::thread([this, l] { acceptLoop(l); });
    }
    return true;
}

void LocalServers::Impl::stop() {
    // A stop() before start() leaves stopping_ alone, so the object can still be started. The
    // exchange lets one caller do the teardown; another returns at once, without waiting for it.
    if (!started_ || stopping_.exchange(true))
        return;
    for (auto& listener : listeners_) {
        ::shutdown(listener->fd, SHUT_RDWR);
        // Joined before the close, so the acceptor cannot call accept4 on a number that has been
        // given to some other file. With the acceptors gone, conns_ no longer grows.
        listener->acceptor.join();
        ::close(listener->fd);
    }
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        // Set under the mutex the timer thread waits with, so the wake-up cannot be missed; from
        // here on after() drops new work.
        timerStop_ = true;
    }
    timerCv_.notify_all();
    timer_.join();
    std::vector<ConnectionPtr> conns;
    {
        std::lock_guard<std::mutex> lock(connsMutex_);
        conns.swap(conns_);
    }
    // All sockets are shut before the first join, because a reader may be blocked writing to some
    // other client and would otherwise hold up its own join.
    for (auto& conn : conns)
        conn->shutDown();
    for (auto& conn : conns)
        conn->reader.join();
    std::lock_guard<std::mutex> lock(timerMutex_);
    // Work that did not run still holds ConnectionPtrs; clearing it lets those connections go.
    timers_.clear();
}

void LocalServers::Impl::acceptLoop(Listener* listener) {
    while (!stopping_) {
        const int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // the listener was shut down
        }
        auto conn = std::make_shared<Connection>();
        conn->fd = fd;
        conn->server = listener->server;
        std::lock_guard<std::mutex> lock(connsMutex_);
        // Checked again because stop() may have begun while accept4 was returning; such a client
        // gets no reader.
        if (stopping_) {
            return; // conn closes its socket as it goes
        }
        // Reap the readers that ended by themselves.
        for (auto it = conns_.begin(); it != conns_.end();) {
            // done is the last thing a reader sets, so this join is short. Reaping happens when a
            // new client arrives, so ended connections can stay in conns_ until then.
            if ((*it)->done) {
                (*it)->reader.join();
                it = conns_.erase(it);
            } else {
                ++it;
            }
        }
        // The thread object lives in the Connection it serves, so the entry must stay in conns_
        // until that thread is joined: destroying a joinable std::thread terminates the process.
        conn->reader = std::thread([this, conn] { readLoop(conn); });
        conns_.push_back(conn);
    }
}

void LocalServers::Impl::readLoop(const ConnectionPtr& conn) {
    std::vector<unsigned char> payload;
    while (true) {
        unsigned char lengthBytes[4];
        if (!readAll(conn->fd, lengthBytes, sizeof lengthBytes))
            break;
        // The length is little-endian and counts its own 4 bytes: 2C 01 00 00 is 44 + 256 = 300,
        // which leaves 296 to read.
        const uint32_t total = static_cast<uint32_t>(lengthBytes[0]) |
                               static_cast<uint32_t>(lengthBytes[1]) << 8 |
                               static_cast<uint32_t>(lengthBytes[2]) << 16 |
                               static_cast<uint32_t>(lengthBytes[3]) << 24;
        // Checked before the resize, so a length from the wire cannot ask for a buffer larger than
        // kMaxPacket.
        if (total < static_cast<uint32_t>(kHeaderSize) ||
            total > static_cast<uint32_t>(kMaxPacket)) {
            hostkit::logText("localserver: a client sent a bad length; closing it");
            break;
        }
        payload.resize(total - 4);
        if (!readAll(conn->fd, payload.data(), payload.size()))
            break;
        Packet packet;
        std::string why;
        if (!decodePayload(payload.data(), payload.size(), key_, packet, &why)) {
            hostkit::logText("localserver: a bad packet (" + why + "); closing that client");
            break;
        }
        onPacket(conn, packet);
    }
    // The order matters: onClosed() takes the session out first, and done comes last because
    // acceptLoop() joins this thread as soon as it sees it.
    conn->shutDown();
    onClosed(conn);
    conn->done = true;
}

void LocalServers::Impl::onPacket(const ConnectionPtr& conn, const Packet& packet) {
    Hook hook;
    bool hooked = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged before it is handled, so awaitReceived() can return while the packet's effects
        // are still to come.
        log_.push_back(ReceivedPacket{conn->server, packet});
        hooked = takeHook(hooks_, conn->server, packet.id, hook);
    }
    logChanged_.notify_all();
    if (!hooked) {
        handle(conn, packet);
        return;
    }
    // The reader does not wait out the delay, so later packets of the same client can overtake
    // this one. The hook is captured by value because takeHook() may already have erased the
    // stored one.
    if (hook.delay > 0)
        after(hook.delay, [this, conn, packet, hook] { applyHook(conn, packet, hook); });
    else
        applyHook(conn, packet, hook);
}

void LocalServers::Impl::applyHook(const ConnectionPtr& conn, const Packet& packet,
                                   const Hook& hook) {
    // handle() locks mutex_ itself, so applyHook() must be called without it.
    if (hook.action == HookAction::Answer) {
        handle(conn, packet);
        return;
    }
    locked([&] { enqueue(conn, hookBytes(hook, packet)); });
}

// Turns a hook into the byte strings to queue. An empty list sends nothing, while an empty string
// in the list tells flush() to close the connection.
std::vector<std::string> LocalServers::Impl::hookBytes(const Hook& hook,
                                                       const Packet& packet) const {
    std::vector<std::string> out;
    // A packet that cannot be encoded (a name too long) is left out: "" would mean close.
    auto add = [&](const Packet& p) {
        if (std::string bytes = encodePacket(p, key_); !bytes.empty())
            out.push_back(std::move(bytes));
    };
    switch (hook.action) {
    case HookAction::Answer:
        // Reached from sendTo(), where Answer means the packet itself; applyHook() deals with
        // Answer before it gets here.
        add(packet);
        break;
    case HookAction::Withhold:
        break;
    case HookAction::Replace:
        for (const Packet& reply : hook.replies)
            add(reply);
        break;
    case HookAction::Close:
        out.emplace_back();
        break;
    case HookAction::Malformed:
        add(Packet{packet.name, hook.malformedId != 0 ? hook.malformedId : packet.id,
                   hook.malformedBodyType, unreadableBody(hook.malformedBodyType)});
        break;
    }
    return out;
}

// The caller holds mutex_, which guards touched_. The queue has its own mutex because flush()
// empties it without holding mutex_.
void LocalServers::Impl::enqueue(const ConnectionPtr& conn, const std::vector<std::string>& bytes) {
    {
        std::lock_guard<std::mutex> lock(conn->queueMutex);
        conn->queue.insert(conn->queue.end(), bytes.begin(), bytes.end());
    }
    // A connection may be listed twice in one locked() call; the second flush() then finds the
    // queue empty and returns.
    touched_.push_back(conn);
}

void LocalServers::Impl::handle(const ConnectionPtr& conn, const Packet& packet) {
    locked([&] {
        // True means the packet is dealt with and must not reach the login or game handling.
        if (handleCommon(conn, packet))
            return;
        if (conn->server == kLoginServer)
            handleLogin(conn, packet);
        else
            handleGame(conn, packet);
    });
}

// Runs fn under mutex_, then writes what it queued. mutex_ is not recursive, so fn must not call
// locked(), handle() or a public method that locks it.
void LocalServers::Impl::locked(const std::function<void()>& fn) {
    std::vector<ConnectionPtr> touched;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn();
        touched.swap(touched_);
    }
    // Written after the unlock, so a client that reads slowly does not keep the others from the
    // shared state.
    for (const ConnectionPtr& conn : touched)
        flush(conn);
}

void LocalServers::Impl::flush(const ConnectionPtr& conn) {
    // Held across the whole drain, so two threads flushing one client cannot mix their bytes or
    // swap the order of batches.
    std::lock_guard<std::mutex> writing(conn->writeMutex);
    while (true) {
        std::deque<std::string> batch;
        {
            std::lock_guard<std::mutex> lock(conn->queueMutex);
            batch.swap(conn->queue);
        }
        if (batch.empty())
            return;
        for (const std::string& bytes : batch) {
            if (conn->shut)
                break;
            // A close mark takes effect in its place in the queue: with A, an empty string and B,
            // A is sent, the connection is shut and B is dropped. A failed write ends the
            // connection the same way.
            if (bytes.empty() || !writeAll(conn->fd, bytes)) {
                conn->shut = true;
                conn->shutDown();
            }
        }
    }
}

// Call with mutex_ held, as it uses sendHooks_ and enqueue().
void LocalServers::Impl::sendTo(const ConnectionPtr& conn, const Packet& packet) {
    Hook hook;
    if (!takeHook(sendHooks_, conn->server, packet.id, hook))
        hook = Hook{}; // as it is, at once
    // Encoded now even when the hook delays it, so the client later gets the state of this moment
    // and not that of the time it is sent.
    std::vector<std::string> bytes = hookBytes(hook, packet);
    if (hook.delay <= 0) {
        enqueue(conn, bytes);
        return;
    }
    // The timer thread runs this without mutex_, hence the locked() around enqueue().
    after(hook.delay, [this, conn, bytes] { locked([&] { enqueue(conn, bytes); }); });
}

// The close is queued like a packet, so answers queued earlier still go out first.
void LocalServers::Impl::closeLater(const ConnectionPtr& conn) {
    enqueue(conn, {std::string()});
}

// sessions_ holds weak pointers and does not keep a connection alive. An entry whose reader has
// finished counts as no session. Call with mutex_ held.
ConnectionPtr LocalServers::Impl::session(int server, const std::string& account) const {
    auto it = sessions_.find({server, account});
    if (it == sessions_.end())
        return nullptr;
    ConnectionPtr conn = it->second.lock();
    return conn && !conn->done ? conn : nullptr;
}

// Without a live session the packet is dropped, and no use of a send hook is spent on it.
void LocalServers::Impl::sendAccount(int server, const std::string& account, const Packet& packet) {
    if (ConnectionPtr conn = session(server, account))
        sendTo(conn, packet);
}

bool LocalServers::Impl::takeHook(std::map<std::pair<int, int>, Hook>& hooks, int server, int id,
                                  Hook& out) {
    auto it = hooks.find({server, id});
    if (it == hooks.end())
        return false;
    // Copied before the count, since the erase destroys the stored hook. With uses 2, the first
    // packet leaves 1 and the second erases it; 0 and negative values are not counted down and
    // stay.
    out = it->second;
    if (it->second.uses > 0 && --it->second.uses == 0)
        hooks.erase(it);
    return true;
}

void LocalServers::Impl::onClosed(const ConnectionPtr& conn) {
    locked([&] {
        if (conn->account.empty())
            return;
        auto it = sessions_.find({conn->server, conn->account});
        // If the account has logged in again, the entry belongs to the newer connection, and the
        // old one closing must not remove it or mark the player offline.
        if (it == sessions_.end() || it->second.lock() != conn)
            return;
        sessions_.erase(it);
        if (conn->server == kLoginServer)
            return;
        Room* room = roomOf(conn->account);
        if (room == nullptr || room->server != conn->server)
            return;
        if (Seat* seat = room->seatOf(conn->account)) {
            // The seat itself is kept; the player is just marked offline.
            seat->online = false;
            broadcast(*room,
                      Packet{"", MSG_PLAYER_DROPPED, kFieldsBody,
                             fieldsText({{"Nameid", seat->account}})},
                      seat->account);
        }
    });
}

void LocalServers::Impl::after(hostkit::Micros delay, std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        if (timerStop_)
            return;
        timers_.emplace(hostkit::Clock::get().now() + delay, std::move(fn));
        // Makes a waiting timer thread look again. If it sleeps until 500 and work due at 100 is
        // added, it would otherwise wake too late.
        timerChanged_ = true;
    }
    timerCv_.notify_all();
}

void LocalServers::Impl::timerLoop() {
    hostkit::Clock& clock = hostkit::Clock::get();
    std::unique_lock<std::mutex> lock(timerMutex_);
    while (!timerStop_) {
        if (timers_.empty()) {
            // Nothing due: a plain wait, so an idle server counts as no clock waiter.
            timerCv_.wait(lock, [&] { return timerStop_ || timerChanged_; });
            timerChanged_ = false;
            continue;
        }
        const hostkit::Micros now = clock.now();
        auto first = timers_.begin();
        if (first->first <= now) {
            // Moved out and erased while the lock is held, because other threads may change
            // timers_ once it is released.
            std::function<void()> fn = std::move(first->second);
            timers_.erase(first);
            // fn may call after(), which locks timerMutex_, so running it under the lock would
            // deadlock.
            lock.unlock();
            fn();
            lock.lock();
            continue;
        }
        // Cleared under the lock just before the wait, so a change made after this point ends it.
        // With now at 100 and the first entry at 350 the wait is 250, and the loop then looks
        // afresh.
        timerChanged_ = false;
        clock.waitFor(lock, timerCv_, first->first - now,
                      [&] { return timerStop_ || timerChanged_; });
    }
}

// ---- the public face

LocalServers::LocalServers(ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

LocalServers::~LocalServers() {
    stop();
}

bool LocalServers::start(std::string* error) {
    return impl_->start(error);
}

void LocalServers::stop() {
    impl_->stop();
}

// 0 until start() has succeeded; the listeners stay listed after stop(), so the port can still be
// read then.
uint16_t LocalServers::loginPort() const {
    return impl_->listeners_.empty() ? 0 : impl_->listeners_.front()->port;
}

uint16_t LocalServers::gamePort(int index) const {
    // Skips the login listener at 0. An index of -1 would wrap round to 0 here, hence the index <
    // 0 test below.
    const size_t at = static_cast<size_t>(index) + 1;
    return index < 0 || at >= impl_->listeners_.size() ? 0 : impl_->listeners_[at]->port;
}

int LocalServers::gameServerCount() const {
    return impl_->options_.gameServers;
}

PacketKey LocalServers::packetKey() const {
    return impl_->key_;
}

std::string LocalServers::roomPrefix(int server, int mode) {
    // Mode 4 on server 3 gives "33", mode 2 on server 0 gives "10".
    return std::to_string(mode - 1) + std::to_string(server);
}

void LocalServers::setHook(int server, int messageId, Hook hook) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->hooks_[{server, messageId}] = std::move(hook);
}

void LocalServers::setSendHook(int server, int messageId, Hook hook) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->sendHooks_[{server, messageId}] = std::move(hook);
}

void LocalServers::clearHooks() {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->hooks_.clear();
    impl_->sendHooks_.clear();
}

std::vector<ReceivedPacket> LocalServers::received() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->log_;
}

size_t LocalServers::receivedCount(int server, int messageId) const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    size_t n = 0;
    for (const ReceivedPacket& r : impl_->log_)
        n += r.server == server && r.packet.id == messageId ? 1 : 0;
    return n;
}

// Counts over the whole log, not from the call on: to wait for one more packet, pass
// receivedCount() + 1.
bool LocalServers::awaitReceived(int server, int messageId, size_t count) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->logChanged_.wait_for(lock, std::chrono::seconds(10), [&] {
        size_t n = 0;
        for (const ReceivedPacket& r : impl_->log_)
            n += r.server == server && r.packet.id == messageId ? 1 : 0;
        return n >= count;
    });
}

void LocalServers::addAccount(const AccountInfo& info) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->createAccount(info);
}

std::optional<AccountInfo> LocalServers::account(const std::string& name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    const Account* found = impl_->findAccount(name);
    if (found == nullptr)
        return std::nullopt;
    return impl_->infoOf(*found);
}

// Refuses unknown accounts and amounts of 0 or less, and adds to what is already pending.
bool LocalServers::creditPending(const std::string& name, int amount) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    Account* found = impl_->findAccount(name);
    if (found == nullptr || amount <= 0)
        return false;
    found->info.pendingCredit += amount;
    return true;
}

std::vector<RoomInfo> LocalServers::rooms() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    std::vector<RoomInfo> out;
    for (const auto& entry : impl_->rooms_)
        out.push_back(impl_->roomInfo(entry.second));
    return out;
}

std::optional<RoomInfo> LocalServers::room(const std::string& number) const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    const Room* found = impl_->findRoom(number);
    if (found == nullptr)
        return std::nullopt;
    return impl_->roomInfo(*found);
}

int LocalServers::addBots(const std::string& number, int count) {
    int seated = 0;
    impl_->locked([&] {
        Room* found = impl_->findRoom(number);
        if (found == nullptr)
            return;
        const int before = found->seatedCount();
        impl_->seatBots(*found, count < 0 ? found->mode : count);
        // The difference is returned because fewer bots may be seated than were asked for.
        seated = found->seatedCount() - before;
    });
    return seated;
}

bool LocalServers::setNextDeck(const std::vector<Card>& deck) {
    // Catches a repeated card: a second {14, 4} is not inserted and the deck is refused. A refused
    // deck leaves the one set before in place.
    std::set<std::pair<int, int>> seen;
    for (const Card& c : deck)
        if (c.point < 2 || c.point > 14 || c.suit < 1 || c.suit > 4 ||
            !seen.insert({c.point, c.suit}).second)
            return false;
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->nextDeck_ = deck;
    return true;
}

bool LocalServers::closeRoom(const std::string& number) {
    bool closed = false;
    impl_->locked([&] {
        Room* found = impl_->findRoom(number);
        if (found == nullptr)
            return;
        impl_->endRoom(*found, MSG_ROOM_CLOSED);
        closed = true;
    });
    return closed;
}

// Goes through sendTo(), so send hooks apply, and true means there was a live session, not that
// the client got the packet.
bool LocalServers::push(int server, const std::string& account, const Packet& packet) {
    bool sent = false;
    impl_->locked([&] {
        if (ConnectionPtr conn = impl_->session(server, account)) {
            impl_->sendTo(conn, packet);
            sent = true;
        }
    });
    return sent;
}

// The client's reader then sees the connection end and runs onClosed(), just as when a client
// leaves by itself.
bool LocalServers::dropClient(int server, const std::string& account) {
    bool dropped = false;
    impl_->locked([&] {
        if (ConnectionPtr conn = impl_->session(server, account)) {
            impl_->closeLater(conn);
            dropped = true;
        }
    });
    return dropped;
}

size_t LocalServers::clientCount(int server) const {
    std::lock_guard<std::mutex> lock(impl_->connsMutex_);
    size_t n = 0;
    // Tests done because ended connections remain in conns_ until acceptLoop() reaps them.
    for (const ConnectionPtr& conn : impl_->conns_)
        n += conn->server == server && !conn->done ? 1 : 0;
    return n;
}

} // namespace localserver
