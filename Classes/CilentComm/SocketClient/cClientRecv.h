#pragma once
// The polling twin of the logic thread: checks that each body parses; it hands nothing on and
// produces no reply, so every packet ends here.

#include "CilentComm/SocketClient/ClinetLogic.h"
#include "CilentComm/SocketClient/cPack.h"

#include <string>

class cClientRecv : public ClinetLogic, public cPack {
public:
    explicit cClientRecv(SendLogic* queue);
    // Consumer thread. Always 1: the packet is done with, parsed or not.
    int Logic(sMap* packet) override;
    ~cClientRecv() override;
    // Consumer thread. Answers 1 and produces no reply (buffer null, length 0, flag false).
    virtual int Run(sMap* packet, int socket, def* record, char*& buffer, int& length, bool& flag);
    using ClinetLogic::Run;
    virtual void del(def* record);
    // Builders like the link's of the same names, with this object's own coder.
    virtual int getLevelBuffer(int messageId, int bodyType, const std::string& text, char*& buffer);
    virtual int getLevelBuffer(int messageId, int bodyType, const std::string& name,
                               const std::string& text, char*& buffer);
    virtual int getBuffer(int messageId, int bodyType, const std::string& name, char*& buffer);
    virtual int getBuffer(int messageId, int bodyType, char*& buffer);

private:
    int messageId_ = 0;
    int bodyType_ = 0;
    int bodyTypeCopy_ = 0;
    std::string name_;
};
