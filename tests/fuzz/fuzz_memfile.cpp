// The line reader on any bytes. Oracle: it always ends, and its lines put together are exactly
// the data before the first NUL (with line ends kept) or that data without CR and LF.

#include "FuzzCheck.h"

#include "Basic/XMemFile.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool keep = (data[0] & 1) != 0;
    const size_t length = size - 1;
    // Exactly the input's bytes, no terminator after them.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[length == 0 ? 1 : length]);
    std::copy(data + 1, data + size, buffer.get());
    XMemFile reader;
    FUZZ_CHECK(reader.OpenMemFile(buffer.get(), static_cast<unsigned>(length), false));
    std::string joined;
    size_t lines = 0;
    unsigned char* line = nullptr;
    while (reader.MemReadString(&line, keep)) {
        joined += reinterpret_cast<const char*>(line);
        ++lines;
        FUZZ_CHECK(lines <= length + 1);
    }
    FUZZ_CHECK(!reader.MemReadString(&line, keep));
    std::string expected;
    for (size_t i = 1; i < size && data[i] != 0; ++i) {
        if (keep || (data[i] != '\r' && data[i] != '\n')) {
            expected += static_cast<char>(data[i]);
        }
    }
    FUZZ_CHECK(joined == expected);
    return 0;
}
