#pragma once
// MD5 as published in RFC 1321. The digest text writes each of the 16 bytes as "00" when it is 0
// and otherwise as "0" and the byte in lower-case hex without leading zeros (32 to 48 characters):
// the update manifest's digests use the same form.

#include <cstdint>
#include <string>

class CMD5Checksum {
public:
    CMD5Checksum();
    virtual ~CMD5Checksum();

    void Update(const unsigned char* data, unsigned long length);
    // Pads, answers the digest text, and starts over for the next message.
    std::string Final();
    static std::string GetMD5(const unsigned char* data, unsigned length);

    // The digest text of 16 digest bytes.
    static std::string digestText(const unsigned char digest[16]);

private:
    void reset();
    void transform(const unsigned char block[64]);

    unsigned char buffer_[64];
    uint32_t count_[2]; // message length in bits: low, high
    uint32_t state_[4];
};
