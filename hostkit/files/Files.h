#pragma once
// File services over real folders: the resource search paths, the writable folder, lookups and
// whole-file reads and writes. One instance per process; every call is safe from any thread.

#include "hostkit/base/Data.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace hostkit {

class Files {
public:
    static Files& get();

    // Searched in order; relative entries resolve against the resource root, which itself is
    // tried after every search path.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path);
    std::vector<std::string> searchPaths() const;
    void setResourceRoot(const std::string& dir);
    std::string resourceRoot() const;

    // Created if missing. The game appends names to it, so it always ends with "/".
    void setWritablePath(const std::string& dir);
    std::string writablePath() const;

    // An absolute name is kept when the file exists; a relative one is looked up along the
    // search paths. "" when no such file exists.
    std::string fullPath(const std::string& name) const;
    // Null Data when the file is missing or cannot be read.
    Data readAll(const std::string& nameOrPath) const;
    std::string readText(const std::string& nameOrPath) const;
    bool exists(const std::string& path) const;
    // Removes the file at an absolute path, or the one a relative name is found as.
    bool remove(const std::string& path);

    // Writes the whole file or nothing: a temporary file in the same folder, every write and the
    // close checked, then a rename over the old one. A relative path lands in the writable
    // folder. False on any failure, and the old file is left as it was. `mode` is the new file's
    // permission bits (0600 for a file only the application may read).
    bool writeWhole(const std::string& path, const void* bytes, size_t size, unsigned mode = 0644);
    // Test hook: the next writeWhole fails after `bytes` bytes have reached its temporary file.
    void failNextWriteAfter(size_t bytes);

private:
    Files();
    std::string fullPathLocked(const std::string& name) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    std::string writablePath_;
    bool failArmed_ = false;
    size_t failAfter_ = 0;
    unsigned long tempCounter_ = 0;
};

} // namespace hostkit
