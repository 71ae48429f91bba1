#pragma once
// The older connection: its own polling consumer and sender around the receive thread.
// Nothing in the game creates one.

#include "CilentComm/SocketClient/Clinet_Connect.h"

#include <memory>

class ClinetSend;
class SendLogic;
class cClientRecv;
class sMap;

class XClinet : public Clinet_Connect {
public:
    XClinet();
    // Main thread: stops the consumer and the sender, frees them, then closes.
    void Close() override;
    ~XClinet() override;
    std::string GetMsg(const std::string& text) override;
    int LogicHandle(int socket, char* data, int length) override;
    // Receive thread: one packet into the own queue; false on a broken stream.
    bool SetMemcry(int socket, char*& buffer, int& length) override;
    bool GetStreamTop(int socket) override;
    void UserDisconnect(int socket) override;

    // Main thread: makes and starts the consumer, the receive thread and the sender. 1.
    int sBegin();
    // Any thread: the sender's insert.
    int Send(sMap* packet);
    // Receive thread: exactly length bytes; false on end of stream or failure.
    bool Recv(int socket, char* to, int length);
    // Receive thread: the total length field; -1 on failure.
    int getLength(int socket);
    // Receive thread: the payload of length bytes (new[]), null on failure.
    char* getBuffer(int socket, int length);

private:
    void stopWorkers();

    std::unique_ptr<ClinetSend> sender_;
    std::unique_ptr<SendLogic> queue_;
    std::unique_ptr<cClientRecv> consumer_;
    unsigned char destroyed_ = 0;
};
