/*
 * Stores a copy of the given bytes, or a vector moved in, and answers a null pointer whenever it
 * is empty.
 */
#include "hostkit/base/Data.h"

#include <utility>

namespace hostkit {

Data::Data(const void* bytes, size_t size) {
    assign(bytes, size);
}

Data::Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

const unsigned char* Data::bytes() const {
    return bytes_.empty() ? nullptr : bytes_.data();
}

unsigned char* Data::bytes() {
    return bytes_.empty() ? nullptr : bytes_.data();
}

void Data::assign(const void* bytes, size_t size) {
    if (bytes == nullptr || size == 0) {
        bytes_.clear();
        return;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    bytes_.assign(p, p + size);
}

void Data::clear() {
    bytes_.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    bytes_.shrink_to_fit();
}

std::vector<unsigned char> Data::release() {
    std::vector<unsigned char> out;
    // Swapping hands over the storage without a copy and leaves bytes_ empty.
    out.swap(bytes_);
    return out;
}

} // namespace hostkit
