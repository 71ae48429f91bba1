/*
 * Carries one packet's bytes together with their descriptor and a count of what has been sent.
 * fastSet takes over the buffer, resets that count and runs the body through the cipher; autoPack
 * and autounPack pass the same bytes to cPack, and Send drains them to the socket.
 */
#include "CilentComm/SocketClient/sMap.h"

#include <cerrno>
#include <sys/socket.h>

sMap::sMap() : cPack(BUFFER_TEXT) {}

sMap::~sMap() = default;

int sMap::autoPack(int messageId, int bodyType, const std::string& name) {
    // The header is written in place, so a shorter buffer would be overrun.
    if (!data_ || length_ < packet::kHeaderSize)
        return 0;
    return cPack::autoPack(name, data_.get(), messageId, bodyType, length_);
}

void sMap::fastSet(int socket, char* buffer, int length, bool encipher, int offset,
                   const tool::EncryptData& key) {
    if (buffer == nullptr)
        return;
    // Handing in the packet's own buffer again is allowed; reset would free the very bytes being
    // passed.
    if (buffer != data_.get())
        data_.reset(buffer);
    length_ = length;
    socket_ = socket;
    written_ = 0;
    if (offset < 0 || length <= offset)
        return;
    NKTToolsEncrypt scrambler;
    scrambler.SetNewEncryptKey(key.seed, key.key, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(data_.get()) + offset;
    const auto count = static_cast<unsigned long>(length - offset);
    if (encipher)
        scrambler.EncryptUp(bytes, bytes, count);
    else
        scrambler.DecryptUp(bytes, bytes, count);
}

def* sMap::autounPack(int& messageId, int& bodyType, std::string& name) {
    try {
        return autoUnPack(data_.get(), length_, messageId, bodyType, name, false);
    } catch (...) {
        return nullptr;
    }
}

bool sMap::Send() {
    if (!data_ || length_ <= 0)
        return false;
    while (written_ < length_) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; SIGPIPE would by default end
        // the process.
        const ssize_t n = ::send(socket_, data_.get() + written_,
                                 static_cast<size_t>(length_ - written_), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written_ += static_cast<int>(n);
    }
    return true;
}
