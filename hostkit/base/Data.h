#pragma once
// A byte buffer that owns its bytes: what whole-file reads hand back.

#include <cstddef>
#include <vector>

namespace hostkit {

class Data {
public:
    Data() = default;
    Data(const void* bytes, size_t size);
    explicit Data(std::vector<unsigned char> bytes);

    const unsigned char* bytes() const;
    unsigned char* bytes();
    size_t size() const { return bytes_.size(); }
    // True when it holds no bytes (a missing file and an empty one read the same).
    bool isNull() const { return bytes_.empty(); }

    void assign(const void* bytes, size_t size);
    void clear();
    // Moves the bytes out and leaves the buffer empty.
    std::vector<unsigned char> release();

private:
    std::vector<unsigned char> bytes_;
};

} // namespace hostkit
