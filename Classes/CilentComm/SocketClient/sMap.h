#pragma once
// One packet in flight, used through the cPack operations.
//
// data_ (owned, new[]): a packet to send holds the whole packet (long header at 0, body from
// 140) and length_ is its total length; a received packet holds the payload, the packet
// without its 4 length bytes (name at 0, id at 128, type at 132, body from 136, body already
// unscrambled) and length_ is the payload length. socket_ is the descriptor it is written to or
// was read from. Owned by one queue or thread at a time; whoever removes it last frees it.

#include "CilentComm/SocketClient/cPack.h"

#include <memory>
#include <string>

namespace tool {
struct EncryptData;
}

class sMap : public cPack {
public:
    sMap();
    ~sMap();
    sMap(const sMap&) = delete;
    sMap& operator=(const sMap&) = delete;

    // Writes the long header into the packet's own data with its own length.
    int autoPack(int messageId, int bodyType, const std::string& name);
    // Adopts buffer (freeing earlier data) and records length and socket; then scrambles
    // (encipher) or unscrambles bytes [offset, length) with key, from a fresh state. A null
    // buffer changes nothing.
    void fastSet(int socket, char* buffer, int length, bool encipher, int offset,
                 const tool::EncryptData& key);
    // The body of a received packet as a new record; null for no body or one that does not
    // parse.
    def* autounPack(int& messageId, int& bodyType, std::string& name);
    // Writes the bytes not yet written, continuing where an earlier call stopped, so a retry
    // never puts a byte on the wire twice. True when every byte is out; false when there is no
    // data, the length is not positive, or a write fails (the peer dropped, the socket was
    // shut down).
    bool Send();

    char* data() const { return data_.get(); }
    int length() const { return length_; }
    int socket() const { return socket_; }
    int messageId() const { return messageId_; }
    void setMessageId(int id) { messageId_ = id; }
    const std::string& name() const { return name_; }
    // Bytes of this packet already on the wire.
    int written() const { return written_; }

private:
    std::unique_ptr<char[]> data_;
    int length_ = 0;
    int socket_ = -1;
    std::string name_;
    int messageId_ = 0;
    int written_ = 0;
};
