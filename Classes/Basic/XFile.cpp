/*
 * Owns a single stdio stream and forwards positioning, reading and writing to it. Open must
 * succeed before the other instance calls can do anything; without a stream they answer a failure
 * value instead of calling stdio. The stream is released by Close, by reopening or by the
 * destructor.
 */
#include "Basic/XFile.h"

XFile::~XFile() {
    Close();
}

bool XFile::Open(const char* path, unsigned mode) {
    const char* stdioMode = nullptr;
    switch (mode) {
    case 0:
        stdioMode = "wb";
        break;
    case 1:
        stdioMode = "rb";
        break;
    case 2:
        stdioMode = "rb+";
        break;
    case 4:
        stdioMode = "wb+";
        break;
    case 5:
        stdioMode = "ab+";
        break;
    default:
        return false;
    }
    if (path == nullptr) {
        return false;
    }
    // The old stream goes only after mode and path have passed, so a bad argument leaves it open,
    // while a failing fopen leaves the object closed.
    Close();
    file_ = std::fopen(path, stdioMode);
    if (file_ == nullptr) {
        return false;
    }
    path_ = path;
    return true;
}

void XFile::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

int XFile::Seek(long offset, unsigned whence) {
    return file_ == nullptr ? -1 : std::fseek(file_, offset, static_cast<int>(whence));
}

int XFile::SeekToBegin() {
    return Seek(0, SEEK_SET);
}

int XFile::SeekToEnd() {
    return Seek(0, SEEK_END);
}

// Becomes nonzero only after a read has tried to go past the end, not on merely reaching it. With
// no stream it answers 1, so a loop that reads until the end stops.
int XFile::FEOF() {
    return file_ == nullptr ? 1 : std::feof(file_);
}

long XFile::GetFileLenght() {
    if (file_ == nullptr) {
        return -1;
    }
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        return -1;
    }
    const long length = std::ftell(file_);
    // A successful fseek clears the end-of-file flag, so FEOF answers 0 after the length has been
    // asked for.
    std::fseek(file_, here, SEEK_SET);
    return length;
}

unsigned XFile::Read(void* buffer, unsigned length) {
    if (file_ == nullptr || buffer == nullptr) {
        return 0;
    }
    // The item size of 1 makes the result a byte count, so a short read still tells how much
    // arrived.
    return static_cast<unsigned>(std::fread(buffer, 1, length, file_));
}

unsigned XFile::Write(const void* data, unsigned length) {
    if (file_ == nullptr || data == nullptr) {
        return 0;
    }
    return static_cast<unsigned>(std::fwrite(data, 1, length, file_));
}

int XFile::Remove(const char* path) {
    return path == nullptr ? -1 : std::remove(path);
}

int XFile::Rename(const char* from, const char* to) {
    return from == nullptr || to == nullptr ? -1 : std::rename(from, to);
}
