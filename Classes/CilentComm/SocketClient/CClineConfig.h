#pragma once
// The program's one link to a server: one connection at a time, three worker threads per
// connection (receive, logic, send), and the main-thread message list that the running
// scene's pump empties one packet per frame.
//
// Threads: connect, tear-down, getContainer, the thread start and the ping timer happen on the
// main thread (connect, tear-down, getContainer and CheckSends check it in debug builds); Sends
// and Send may come from any thread and then only queue; insertContainer comes from the logic
// thread; the flags are shared with the receive thread.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTMutex.h"
#include "Basic/sLevelManage.h"
#include "CilentComm/SocketClient/cPack.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ccClientRecv;
class ccClinet;
class ccClinetSend;
class ccSendLogic;
class sMap;

class CClineConfig : public cPack {
public:
    class cHeartbeat;

    CClineConfig();
    virtual ~CClineConfig();
    CClineConfig(const CClineConfig&) = delete;
    CClineConfig& operator=(const CClineConfig&) = delete;

    // Logic thread: appends a packet that passed the check; the list owns it. 1.
    virtual int insertContainer(sMap* packet);
    // Main thread: the oldest received packet, now the caller's; null when none.
    virtual sMap* getContainer();

    // Any thread. 1 when the packet was queued; 0 when nothing was (no connection, a name over
    // 127 bytes, a record without any entry map). The caller keeps the record.
    virtual int Sends(int messageId, const std::string& name);
    virtual int Sends(int messageId);
    virtual int Sends(Levels* record, int messageId, const std::string& name);
    virtual int Sends(Levels* record, int messageId);
    virtual int Sends(LevelManage* record, int messageId, const std::string& name);
    virtual int Sends(LevelManage* record, int messageId);
    virtual int Sends(sLevelManage* record, int messageId, const std::string& name);
    virtual int Sends(sLevelManage* record, int messageId);

    // Main thread: closes any connection and connects (blocking). The connection, or null.
    virtual ccClinet* CilentOL(const std::string& host, int port);
    // Any thread: queues one built packet (taking it). On the main thread the first packet
    // starts the logic and send threads. 1 queued; 0 when it was dropped (no connection).
    virtual int Send(sMap* packet);
    // Main thread: tears the link down; harmless when there is nothing to tear down.
    virtual void clear();
    virtual ccClinet* Reset(const std::string& host, int port);

    // Packet builders: a new[] buffer with the header written and the body (record text and a
    // NUL) plain; the total length is returned, 0 (and buffer null) when nothing was built.
    virtual int getLevelBuffer(int messageId, int bodyType, const std::string& text, char*& buffer);
    virtual int getLevelBuffer(int messageId, int bodyType, const std::string& name,
                               const std::string& text, char*& buffer);
    virtual int getBuffer(int messageId, int bodyType, const std::string& name, char*& buffer);
    virtual int getBuffer(int messageId, int bodyType, char*& buffer);
    virtual int getBuffer(int messageId, Levels* record, char*& buffer);
    virtual int getBuffer(int messageId, LevelManage* record, char*& buffer);
    virtual int getBuffer(int messageId, const std::string& name, Levels* record, char*& buffer);
    virtual int getBuffer(int messageId, const std::string& name, LevelManage* record,
                          char*& buffer);
    virtual int getBuffer(int messageId, const std::string& name, sLevelManage* record,
                          char*& buffer);

    // Main thread (message handlers): the packet's body as a new record that the caller owns;
    // null for no body or one that does not parse. The packet stays the caller's.
    virtual def* getPack(sMap* packet, int& messageId, int& bodyType, std::string& name);
    virtual def* getPack(sMap* packet, std::string& name);
    virtual def* getPack(sMap* packet);
    // 1 when bodyType is 1, 2 or 3 and the record was deleted; else 0 (record untouched).
    virtual int del(def* record, int bodyType);

    // Main thread: writes a header-only packet at once, under the connection's write lock.
    // True only when every byte was written; false without a connection.
    bool CheckSends(int messageId, const std::string& name);
    // Main thread: the ping timer; unless pings are suspended it raises "SENDPING".
    void updateForSendPing(float dt);

    // Shared state the configuration singleton exposes as its own; the receive thread writes
    // the first two.
    std::atomic<bool>& requestedCloseFlag() { return requestedClose_; }
    std::atomic<bool>& disconnectedFlag() { return disconnected_; }
    std::atomic<bool>& pingSuspendedFlag() { return pingSuspended_; }
    std::atomic<bool>& fastPingFlag() { return fastPing_; }
    // Main thread: the active IPv4 interface addresses at the last successful connect.
    std::vector<std::string>& localAddresses() { return localAddresses_; }
    int& modeMismatchCount() { return modeMismatch_; }

    // Main thread: whether the logic and send threads of the current connection run.
    bool threadsStarted() const { return threadsStarted_.load(); }
    // Main thread: the current connection, null when there is none.
    ccClinet* connection();
    // Main thread: the queue of packets read but not yet checked (null when not set up).
    ccSendLogic* receiveQueue() const { return recvQueue_.get(); }

private:
    // Under the link lock: 0 without a connection; otherwise builds the packet and queues it.
    int sendBuilt(const std::function<int(char*&)>& build, int messageId, int bodyType,
                  const std::string& name, bool longHeader);
    // Scrambles the body of a built buffer, writes its header and queues it.
    int queuePacket(std::unique_ptr<char[]> buffer, int length, int messageId, int bodyType,
                    const std::string& name, bool longHeader) HK_REQUIRES(linkLock_);
    // Main thread: restarts the ping timer on the running game scene.
    void rearmPing();

    std::unique_ptr<ccSendLogic> recvQueue_;
    std::unique_ptr<ccClientRecv> logic_;
    std::unique_ptr<ccClinetSend> sendThread_ HK_GUARDED_BY(linkLock_);
    // Never made in this program; stopped and freed by clear when it exists.
    std::unique_ptr<cHeartbeat> heartbeat_;
    std::unique_ptr<ccClinet> connection_ HK_GUARDED_BY(linkLock_);
    std::unique_ptr<NKTMutex> spare_;
    std::atomic<bool> threadsStarted_{false};
    std::unique_ptr<NKTMutex> messagesLock_;
    std::unique_ptr<std::deque<std::unique_ptr<sMap>>> messages_ HK_GUARDED_BY(*messagesLock_);

    // Guards connection_ and sendThread_ against Sends from other threads while the main
    // thread connects or tears down. Joins happen outside it.
    NKTMutex linkLock_;
    // Held by the ping timer's callback only weakly: the timer lives on a scene, which may
    // outlive the link.
    std::shared_ptr<CClineConfig*> alive_;

    std::atomic<bool> requestedClose_{false};
    std::atomic<bool> disconnected_{false};
    std::atomic<bool> pingSuspended_{false};
    std::atomic<bool> fastPing_{false};
    std::vector<std::string> localAddresses_;
    int modeMismatch_ = 0;
};
