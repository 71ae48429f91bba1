#pragma once
// A bare client for the stand-in servers, framed with the game's own packet coder (cPack and its
// builders) and reading bodies with the game's record tree, so the servers' codec is checked
// against the client's. Every wait has a real-time deadline that only a fault reaches.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CilentComm/SocketClient/cPack.h"

#include <memory>
#include <string>
#include <vector>

namespace servertest {

struct Answer {
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> record; // parsed by the game's coder; null without body

    Levels* fields() const { return dynamic_cast<Levels*>(record.get()); }
    LevelManage* groups() const { return dynamic_cast<LevelManage*>(record.get()); }
    sLevelManage* managers() const { return dynamic_cast<sLevelManage*>(record.get()); }
    // A value of a group of a manager ("" when any is missing).
    std::string value(const std::string& manager, const std::string& group,
                      const std::string& key) const;
    std::string value(const std::string& group, const std::string& key) const;
    std::string value(const std::string& key) const;
};

class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connect(int port);
    void close();
    int fd() const { return fd_; }

    // A packet with a Levels body from key/value pairs, or a header only for empty text.
    bool send(int id, const std::string& name, const std::string& text = "", int bodyType = 3);
    bool sendRaw(const std::vector<unsigned char>& bytes);
    // The wire bytes the game's coder makes for a packet (body scrambled).
    static std::vector<unsigned char> bytes(int id, const std::string& name,
                                            const std::string& text, int bodyType);

    // The next packet; false at end of stream, on a broken frame or after 10 s.
    bool receive(Answer& out);
    // The next packet with that id, skipping others; false as receive.
    bool receiveId(int id, Answer& out);
    // True once the server has closed this connection (within 10 s).
    bool closedByServer();
    // The packet that answers a ping sent now; everything before it is returned in `before`.
    bool pingBarrier(std::vector<int>* before = nullptr);

    std::string account;

private:
    bool readExactly(unsigned char* into, size_t count);

    int fd_ = -1;
    cPack coder_;
};

} // namespace servertest
