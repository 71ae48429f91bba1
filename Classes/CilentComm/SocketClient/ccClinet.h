#pragma once
// The live connection: its receive thread reads whole packets, unscrambles their bodies and
// appends them to the receive queue; a stream that ends by itself is reported to the link.

#include "CilentComm/SocketClient/Clinet_Connect.h"

class CClineConfig;
class ccSendLogic;

class ccClinet : public Clinet_Connect {
public:
    ccClinet(ccSendLogic* queue, CClineConfig* link);
    ~ccClinet() override;
    std::string GetMsg(const std::string& text) override;
    int LogicHandle(int socket, char* data, int length) override;
    // Receive thread: one packet into the receive queue. False on end of stream, a read
    // failure, or a total length of 4 or less or above the limit (a broken stream).
    bool SetMemcry(int socket, char*& buffer, int& length) override;
    bool GetStreamTop(int socket) override;
    // Receive thread: a close the link asked for is consumed; any other end is a drop.
    void UserDisconnect(int socket) override;
    void GoEnd() override;

private:
    ccSendLogic* queue_;
    CClineConfig* link_;
    unsigned char destroyed_ = 0;
};
