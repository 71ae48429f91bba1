/*
 * Walks through a script image in the caller's memory, which must stay alive while lines are read.
 * OpenMemFile sets the cursor, and each MemReadString copies one line into line_ and advances it.
 * A new key matters only if it is set before an OpenMemFile that unscrambles.
 */
#include "Basic/XMemFile.h"

#include "Basic/EncryptKeys.h"

XMemFile::XMemFile() {
    const tool::EncryptData key = keys::fileKey();
    scrambler_.SetNewEncryptKey(key.seed, key.key, 0);
}

void XMemFile::SetNewKey(int seed, int key, int ignored) {
    scrambler_.SetNewEncryptKey(seed, key, ignored);
}

bool XMemFile::OpenMemFile(unsigned char* data, unsigned length, bool unscramble) {
    if (data == nullptr) {
        return false;
    }
    if (unscramble) {
        scrambler_.DecryptUp(data, data, length);
    }
    position_ = data;
    end_ = data + length;
    // Set even for a length of 0, so empty data still yields one empty line.
    more_ = true;
    return true;
}

bool XMemFile::MemReadString(unsigned char** line, bool keepLineEnds) {
    if (!more_) {
        return false;
    }
    unsigned char* at = position_;
    if (at < end_ && *at != 0) {
        ++at; // the first byte belongs to the line even when it is the CR ending the last one
    }
    while (at < end_ && *at != 0 && *at != '\r') {
        ++at;
    }
    line_.clear();
    for (const unsigned char* p = position_; p < at; ++p) {
        if (keepLineEnds || (*p != '\r' && *p != '\n')) {
            line_.push_back(static_cast<char>(*p));
        }
    }
    if (at >= end_ || *at == 0) {
        more_ = false;
    }
    // The cursor rests on the CR, which the next call takes as its first byte. Without line ends
    // "a\r\nb" gives "a" and "b", and "a\r" gives "a" and then an empty line.
    position_ = at;
    if (line != nullptr) {
        *line = reinterpret_cast<unsigned char*>(line_.data());
    }
    return true;
}
