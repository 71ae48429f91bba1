#pragma once
// The logic thread of a connection: checks that each received body parses, drops the packets
// that do not, and hands the rest to the link's main-thread message list.

#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/ccClinetLogic.h"

#include <string>

class CClineConfig;

class ccClientRecv : public ccClinetLogic, public cPack {
public:
    ccClientRecv(ccSendLogic* queue, CClineConfig* link);
    // Logic thread. 1 when the packet is dropped (short payload, or a body that does not
    // parse); 0 when it was handed on.
    int Logic(sMap* packet) override;
    ~ccClientRecv() override;
    // Logic thread. Passes a packet that passed the check on to the link. A reply is never
    // produced here: buffer stays null, length 0, flag false.
    virtual int Run(sMap* packet, int socket, def* record, char*& buffer, int& length, bool& flag);
    using ccClinetLogic::Run;
    virtual void del(def* record);

private:
    int messageId_ = 0;
    int bodyType_ = 0;
    int bodyTypeCopy_ = 0;
    std::string name_;
    CClineConfig* link_;
};
