#pragma once
// Line reader over a script file image the caller owns. Lines end at CR; see MemReadString.

#include "Basic/NKTToolsEncrypt.h"

#include <string>

class XMemFile {
public:
    XMemFile(); // with the file key
    void SetNewKey(int seed, int key, int ignored);

    // False for null data. With unscramble, unscrambles all length bytes in place first.
    bool OpenMemFile(unsigned char* data, unsigned length, bool unscramble);
    // The next line, valid until the next call; false when nothing is left. A line runs up to
    // (not including) the first CR after its first byte; the data ends at a NUL or at the end of
    // the buffer. Without keepLineEnds every CR and LF is removed from the line.
    bool MemReadString(unsigned char** line, bool keepLineEnds);

private:
    NKTToolsEncrypt scrambler_;
    unsigned char* position_ = nullptr;
    unsigned char* end_ = nullptr;
    bool more_ = false;
    std::string line_;
};
