/*
 * Joins the main thread to one server connection and its worker threads. A Sends call goes through
 * sendBuilt, a getBuffer builder and queuePacket to Send, which puts the packet on the send
 * thread's queue. In the other direction insertContainer stores a received packet, getContainer
 * hands it out and getPack turns its body into a record. Reset always runs clear before it builds
 * a new link, so two connections never exist side by side. linkLock_ covers the connection and the
 * sender, while the message list has a lock of its own.
 */
#include "CilentComm/SocketClient/CClineConfig.h"

#include "Basic/EncryptKeys.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/cHeartbeat.h"
#include "CilentComm/SocketClient/ccClientRecv.h"
#include "CilentComm/SocketClient/ccClinet.h"
#include "CilentComm/SocketClient/ccClinetSend.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Scheduler.h"

namespace {

// One key serves the check, the removal and the scheduling in rearmPing, so a new timer replaces
// the old one on that scene.
const char* const kPingTimer = "updateForSendPing";

} // namespace

CClineConfig::CClineConfig() : cPack(BUFFER_TEXT), alive_(std::make_shared<CClineConfig*>(this)) {
    // If the connect fails, Reset still leaves the message list and its lock in place. Called from
    // a constructor, this class's own Reset runs, not an override.
    Reset("", 0);
}

CClineConfig::~CClineConfig() {
    // A ping timer still on a scene finds the link gone and does nothing.
    alive_.reset();
    // The logic object holds a raw pointer to this link, so it has to be gone before the members
    // are destroyed.
    clear();
}

// The flag is read at each tick while the timer stays scheduled, so pings resume once the flag is
// cleared, without another send.
void CClineConfig::updateForSendPing(float /*dt*/) {
    if (!pingSuspended_.load())
        hostkit::Director::get().events().dispatchCustom("SENDPING");
}

// Moves the next ping a full interval away from the latest send. With fastPing_ off, sends at 0 s
// and 10 s put the next ping at 25 s instead of 15 s.
void CClineConfig::rearmPing() {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    // Only in the game scene does every send re-arm the ping.
    if (running == nullptr || running->tag() != CCSceneList::kGameSceneTag)
        return;
    hostkit::Scheduler& scheduler = hostkit::Director::get().scheduler();
    if (scheduler.isScheduled(running, kPingTimer))
        scheduler.unschedule(running, kPingTimer);
    // The interval is fixed when the timer is armed; a change of fastPing_ takes effect at the
    // next re-arm.
    const hostkit::Micros every = (fastPing_.load() ? 5 : 15) * hostkit::kMicrosPerSecond;
    std::weak_ptr<CClineConfig*> link = alive_;
    scheduler.scheduleInterval(
        static_cast<hostkit::Node*>(running), kPingTimer,
        [link](float dt) {
            if (auto self = link.lock())
                (*self)->updateForSendPing(dt);
        },
        every);
}

// The lock covers only the read. The raw pointer stays valid until the next clear or Reset, so
// callers should fetch it again rather than store it.
ccClinet* CClineConfig::connection() {
    hostkit::LockGuard<NKTMutex> lock(linkLock_);
    return connection_.get();
}

// Ownership is taken first, so a packet that finds no lock or no list is freed, and the answer is
// still 1. messagesLock_ can be read unguarded because clear ends the logic thread before freeing
// it.
int CClineConfig::insertContainer(sMap* packet) {
    std::unique_ptr<sMap> owned(packet);
    if (!owned || !messagesLock_)
        return 1;
    hostkit::LockGuard<NKTMutex> lock(*messagesLock_);
    if (messages_)
        messages_->push_back(std::move(owned));
    return 1;
}

sMap* CClineConfig::getContainer() {
    hostkit::assertMainThread("CClineConfig::getContainer");
    if (!messagesLock_)
        return nullptr;
    hostkit::LockGuard<NKTMutex> lock(*messagesLock_);
    if (!messages_ || messages_->empty())
        return nullptr;
    // Taken from the front while insertContainer pushes at the back, so packets are handled in the
    // order they passed the check.
    std::unique_ptr<sMap> packet = std::move(messages_->front());
    messages_->pop_front();
    return packet.release();
}

ccClinet* CClineConfig::CilentOL(const std::string& host, int port) {
    return Reset(host, port);
}

// Null can mean two states. After a failed connect the message list, the receive queue and an idle
// sender remain, and Send answers 0 for want of a connection; after a failed begin, clear has
// removed everything.
ccClinet* CClineConfig::Reset(const std::string& host, int port) {
    hostkit::assertMainThread("CClineConfig::Reset");
    // The old workers hold raw pointers to the receive queue and to this link, so they must end
    // before their queue is replaced below.
    clear();
    threadsStarted_.store(false);
    if (!messagesLock_)
        messagesLock_ = std::make_unique<NKTMutex>();
    {
        hostkit::LockGuard<NKTMutex> lock(*messagesLock_);
        messages_ = std::make_unique<std::deque<std::unique_ptr<sMap>>>();
    }
    spare_ = std::make_unique<NKTMutex>();
    recvQueue_ = std::make_unique<ccSendLogic>();
    // Only created here; the thread starts with the first Send on the main thread. It borrows
    // recvQueue_, which clear therefore frees after it.
    logic_ = std::make_unique<ccClientRecv>(recvQueue_.get(), this);
    auto sender = std::make_unique<ccClinetSend>();

    // The connect blocks; other threads see no connection until it is made.
    auto made = std::make_unique<ccClinet>(recvQueue_.get(), this);
    if (!made->InitClientSocket(host, port)) {
        hostkit::LockGuard<NKTMutex> lock(linkLock_);
        sendThread_ = std::move(sender);
        return nullptr;
    }
    // Reached only after a successful connect, so a failed attempt keeps the addresses of the
    // previous one.
    std::vector<std::string> addresses;
    made->getHostName(addresses);
    localAddresses_ = std::move(addresses);
    // clear left this flag true. It is lowered before begin, so the new connection does not start
    // out marked as closing.
    requestedClose_.store(false);
    // Wired up before both are published together, so no other thread can find a sender that lacks
    // its connection.
    sender->setConnection(made.get());
    ccClinet* connected = made.get();
    {
        hostkit::LockGuard<NKTMutex> lock(linkLock_);
        sendThread_ = std::move(sender);
        connection_ = std::move(made);
    }
    // Called outside the link lock through the pointer saved before the move. It stays valid
    // because replacing the connection is left to the main thread, which is here.
    if (connected->begin() != 0) {
        clear();
        return nullptr;
    }
    return connected;
}

// Takes the link apart users first: the logic thread, the connection's activity, the send thread,
// then the queues and locks they used. Each step accepts a missing object, so repeated calls do no
// harm.
void CClineConfig::clear() {
    hostkit::assertMainThread("CClineConfig::clear");
    requestedClose_.store(true);
    heartbeat_.reset();
    // Packets the pump has not taken are dropped. One that the logic thread appends after this
    // point goes with the list itself further down.
    if (messagesLock_) {
        hostkit::LockGuard<NKTMutex> lock(*messagesLock_);
        if (messages_)
            messages_->clear();
    }
    // The logic thread goes first, so nothing more reaches the message list.
    logic_.reset();

    ccClinet* closing = nullptr;
    {
        // connection_ stays set during Close and waitEnd, which run without the lock so that
        // senders on other threads are not held up. A packet queued meanwhile may never be
        // written.
        hostkit::LockGuard<NKTMutex> lock(linkLock_);
        closing = connection_.get();
    }
    if (closing != nullptr) {
        closing->Close();
        closing->waitEnd();
    }
    // The send thread stops before the connection and its descriptor go, so it never writes
    // to a closed (or reused) descriptor.
    std::unique_ptr<ccClinetSend> sender;
    std::unique_ptr<ccClinet> connection;
    {
        hostkit::LockGuard<NKTMutex> lock(linkLock_);
        sender = std::move(sendThread_);
        connection = std::move(connection_);
    }
    // The explicit resets fix the order: at scope end the locals would be destroyed in reverse,
    // the connection before its sender. They also run outside the link lock, so joining the send
    // thread does not block other callers.
    sender.reset();
    connection.reset();
    // That connection's end was the program's own doing, whatever the receive thread saw.
    if (closing != nullptr)
        disconnected_.store(false);
    spare_.reset();
    recvQueue_.reset();
    if (messagesLock_) {
        {
            // The inner scope releases the guard before messagesLock_ is freed, since a mutex must
            // not be destroyed while held.
            hostkit::LockGuard<NKTMutex> lock(*messagesLock_);
            messages_.reset();
        }
        messagesLock_.reset();
    }
    threadsStarted_.store(false);
    requestedClose_.store(true);
    modeMismatch_ = 0;
}

// Takes the packet in every case: an answer of 0 means it has already been freed, so the caller
// must not use or delete it.
int CClineConfig::Send(sMap* packet) {
    std::unique_ptr<sMap> owned(packet);
    if (!owned)
        return 0;
    hostkit::LockGuard<NKTMutex> lock(linkLock_);
    if (!sendThread_ || !connection_)
        return 0;
    const bool main = hostkit::isMainThread();
    if (main && !threadsStarted_.load()) {
        // logic_ needs no check, as Reset sets it before publishing a connection. If only one
        // thread starts, threadsStarted_ stays false and the next main-thread Send retries just
        // the missing one.
        const bool logicUp = logic_->isStarted() || logic_->Begin(1) == 0;
        const bool sendUp = sendThread_->isStarted() || sendThread_->begin() == 0;
        threadsStarted_.store(logicUp && sendUp);
    }
    if (sendThread_->insert(owned.get()) == 0)
        return 0;
    // Given up only after insert accepts the packet; until then a refusal still frees it here.
    owned.release();
    if (main)
        rearmPing();
    return 1;
}

int CClineConfig::queuePacket(std::unique_ptr<char[]> buffer, int length, int messageId,
                              int bodyType, const std::string& name, bool longHeader) {
    if (length <= 0 || !buffer)
        return 0;
    auto built = std::make_unique<sMap>();
    const int socket = connection_ ? connection_->GetSocket() : -1;
    const int headerSize = longHeader ? packet::kHeaderSize : packet::kShortHeaderSize;
    // From here the packet is the buffer's only holder. The descriptor is read under the link
    // lock, so it belongs to the current connection.
    built->fastSet(socket, buffer.release(), length, true, headerSize, keys::packetKey());
    const int packed = longHeader ? built->autoPack(messageId, bodyType, name)
                                  : cPack::autoPack(built->data(), messageId, bodyType, length);
    if (packed == 0)
        return 0;
    return Send(built.release());
}

// Every Sends holds the link lock from the connection check to the queueing, so a tear-down
// on the main thread cannot pull the connection out from under it.
int CClineConfig::sendBuilt(const std::function<int(char*&)>& build, int messageId, int bodyType,
                            const std::string& name, bool longHeader) {
    // Send locks linkLock_ again on this same thread, so NKTMutex has to stay recursive.
    hostkit::LockGuard<NKTMutex> lock(linkLock_);
    if (!connection_)
        return 0;
    char* buffer = nullptr;
    // A builder that fails leaves the buffer null and the length 0, which queuePacket turns into
    // an answer of 0.
    const int length = build(buffer);
    return queuePacket(std::unique_ptr<char[]>(buffer), length, messageId, bodyType, name,
                       longHeader);
}

// In the Sends overloads, the body type and the header form given to queuePacket must match what
// the builder used, because queuePacket writes the header last, into room the builder left.
int CClineConfig::Sends(int messageId, const std::string& name) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, packet::kNoBody, name, b); },
                     messageId, packet::kNoBody, name, true);
}

int CClineConfig::Sends(int messageId) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, packet::kNoBody, b); }, messageId,
                     packet::kNoBody, "", false);
}

int CClineConfig::Sends(Levels* record, int messageId, const std::string& name) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, name, record, b); }, messageId,
                     packet::kRecordBody, name, true);
}

int CClineConfig::Sends(Levels* record, int messageId) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, record, b); }, messageId,
                     packet::kRecordBody, "", false);
}

int CClineConfig::Sends(LevelManage* record, int messageId, const std::string& name) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, name, record, b); }, messageId,
                     packet::kGroupsBody, name, true);
}

int CClineConfig::Sends(LevelManage* record, int messageId) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, record, b); }, messageId,
                     packet::kGroupsBody, "", false);
}

int CClineConfig::Sends(sLevelManage* record, int messageId, const std::string& name) {
    return sendBuilt([&](char*& b) { return getBuffer(messageId, name, record, b); }, messageId,
                     packet::kManagersBody, name, true);
}

// The short-header form of a type-1 body has no builder of its own: the record's text behind
// the short header room; queuePacket writes the header.
int CClineConfig::Sends(sLevelManage* record, int messageId) {
    return sendBuilt(
        [&](char*& b) {
            int length = 0;
            // The room must be the short size to match the false passed below. A null record gives
            // a null buffer, and nothing is queued.
            b = record ? record->getBuffer(length, packet::kShortHeaderSize) : nullptr;
            return b ? length : 0;
        },
        messageId, packet::kManagersBody, "", false);
}

// Takes the body as ready text instead of a record, behind the short header, which has no name;
// the overload below adds the name.
int CClineConfig::getLevelBuffer(int messageId, int bodyType, const std::string& text,
                                 char*& buffer) {
    return packet::shortWithText(*this, messageId, bodyType, text, buffer);
}

int CClineConfig::getLevelBuffer(int messageId, int bodyType, const std::string& name,
                                 const std::string& text, char*& buffer) {
    return packet::withText(*this, messageId, bodyType, name, text, buffer);
}

int CClineConfig::getBuffer(int messageId, int bodyType, const std::string& name, char*& buffer) {
    return packet::headerOnly(*this, messageId, bodyType, name, buffer);
}

int CClineConfig::getBuffer(int messageId, int bodyType, char*& buffer) {
    return packet::shortHeaderOnly(*this, messageId, bodyType, buffer);
}

namespace {

// A record's text behind header room, header written; 0 when the record has no text or the
// header cannot be written.
template <class Record, class Pack>
int recordBuffer(Record* record, char*& buffer, int headerRoom, Pack&& pack) {
    buffer = nullptr;
    if (record == nullptr)
        return 0;
    int length = 0;
    // length comes back as the total including the header room. The unique_ptr frees the text if
    // pack fails.
    std::unique_ptr<char[]> made(record->getBuffer(length, headerRoom, BUFFER_TEXT));
    if (!made || pack(made.get(), length) == 0)
        return 0;
    buffer = made.release();
    return length;
}

} // namespace

int CClineConfig::getBuffer(int messageId, Levels* record, char*& buffer) {
    return recordBuffer(record, buffer, packet::kShortHeaderSize, [&](char* made, int length) {
        return cPack::autoPack(made, messageId, packet::kRecordBody, length);
    });
}

int CClineConfig::getBuffer(int messageId, LevelManage* record, char*& buffer) {
    return recordBuffer(record, buffer, packet::kShortHeaderSize, [&](char* made, int length) {
        return cPack::autoPack(made, messageId, packet::kGroupsBody, length);
    });
}

int CClineConfig::getBuffer(int messageId, const std::string& name, Levels* record, char*& buffer) {
    // Tested before any text is made: a name of 127 bytes passes, one of 128 clears the buffer and
    // returns 0. The comma expression does both in one statement.
    if (name.size() > static_cast<size_t>(packet::kMaxName))
        return buffer = nullptr, 0;
    return recordBuffer(record, buffer, packet::kHeaderSize, [&](char* made, int length) {
        return cPack::autoPack(name, made, messageId, packet::kRecordBody, length);
    });
}

int CClineConfig::getBuffer(int messageId, const std::string& name, LevelManage* record,
                            char*& buffer) {
    if (name.size() > static_cast<size_t>(packet::kMaxName))
        return buffer = nullptr, 0;
    return recordBuffer(record, buffer, packet::kHeaderSize, [&](char* made, int length) {
        return cPack::autoPack(name, made, messageId, packet::kGroupsBody, length);
    });
}

// Does not go through recordBuffer, which passes BUFFER_TEXT as a third argument; this record
// type's getBuffer is called with two.
int CClineConfig::getBuffer(int messageId, const std::string& name, sLevelManage* record,
                            char*& buffer) {
    buffer = nullptr;
    if (record == nullptr || name.size() > static_cast<size_t>(packet::kMaxName))
        return 0;
    int length = 0;
    std::unique_ptr<char[]> made(record->getBuffer(length, packet::kHeaderSize));
    if (!made || cPack::autoPack(name, made.get(), messageId, packet::kManagersBody, length) == 0)
        return 0;
    buffer = made.release();
    return length;
}

// The shorter overloads end up here and discard the values they do not return. A null packet
// leaves the output arguments unchanged.
def* CClineConfig::getPack(sMap* packet, int& messageId, int& bodyType, std::string& name) {
    if (packet == nullptr)
        return nullptr;
    return packet->autounPack(messageId, bodyType, name);
}

def* CClineConfig::getPack(sMap* packet, std::string& name) {
    int messageId = 0;
    int bodyType = 0;
    return getPack(packet, messageId, bodyType, name);
}

def* CClineConfig::getPack(sMap* packet) {
    std::string name;
    return getPack(packet, name);
}

int CClineConfig::del(def* record, int bodyType) {
    // Types 1 to 3 pass; with 0 or 4 the record stays the caller's. A null record with a valid
    // type still answers 1.
    if (bodyType < packet::kManagersBody || bodyType > packet::kRecordBody)
        return 0;
    delete record;
    return 1;
}

// Bypasses the send queue, so this packet can overtake queued ones. It neither starts the worker
// threads nor re-arms the ping.
bool CClineConfig::CheckSends(int messageId, const std::string& name) {
    hostkit::assertMainThread("CClineConfig::CheckSends");
    hostkit::LockGuard<NKTMutex> lock(linkLock_);
    if (!connection_ || !sendThread_)
        return false;
    char* buffer = nullptr;
    const int length = getBuffer(messageId, packet::kNoBody, name, buffer);
    if (length == 0)
        return false;
    sMap direct;
    direct.fastSet(connection_->GetSocket(), buffer, length, true, packet::kHeaderSize,
                   keys::packetKey());
    if (direct.autoPack(messageId, packet::kNoBody, name) == 0)
        return false;
    // Keeps these bytes from mixing with a packet the send thread is writing. It is taken after
    // linkLock_, and code needing both must keep that order.
    std::lock_guard<std::mutex> whole(sendThread_->writeLock());
    return direct.Send();
}
