/*
 * Copies the given bytes twice, into a raw buffer and into a string.
 */
#include "Function/Https.h"

#include <cstring>

Https::Https(const char* bytes, size_t size)
    : data_(new char[size > 0 ? size : 1]), size_(size),
      text_(bytes ? bytes : "", bytes ? size : 0) {
    if (bytes && size > 0)
        std::memcpy(data_.get(), bytes, size);
    else
        size_ = 0;
}
