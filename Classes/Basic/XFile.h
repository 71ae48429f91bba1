#pragma once
// stdio file wrapper with numeric mode codes: 0 "wb", 1 "rb", 2 "rb+", 4 "wb+", 5 "ab+".

#include <cstdio>
#include <string>

class XFile {
public:
    XFile() = default;
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // False for a code not listed above or a failed open. An open file is closed first.
    bool Open(const char* path, unsigned mode);
    void Close();
    int Seek(long offset, unsigned whence);
    int SeekToBegin();
    int SeekToEnd();
    int FEOF();
    // The file's length; the position is left where it was.
    long GetFileLenght();
    // Up to length bytes from the current position; the count read.
    unsigned Read(void* buffer, unsigned length);
    unsigned Write(const void* data, unsigned length);
    static int Remove(const char* path);
    static int Rename(const char* from, const char* to);

private:
    FILE* file_ = nullptr;
    [[maybe_unused]] int unusedNumber_ = 0;
    [[maybe_unused]] std::string unusedText_;
    std::string path_; // a copy: the caller's text may not outlive the open file
};
