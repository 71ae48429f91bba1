/*
 * Finds, reads, replaces and deletes files for the process through one shared object. Reading,
 * testing and removing go through fullPath, which turns a name into the path of an existing
 * regular file or "". Writing skips that lookup and places relative paths in the writable folder
 * instead. One mutex guards the folders, the search list and the write hook, and it is released
 * before file contents are read or written.
 */
#include "hostkit/files/Files.h"

#include "hostkit/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace hostkit {
namespace {

std::string currentFolder() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string withSeparator(std::string dir) {
    if (dir.empty() || dir.back() != '/')
        dir.push_back('/');
    return dir;
}

// With the error code overload, a missing or unreachable path answers false instead of throwing.
// Folders also answer false, so a lookup does not stop at one.
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes all of it, retrying short writes; false on the first error.
bool writeAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            // A signal may interrupt the call before any byte is written; p and n are unchanged,
            // so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write moves on by what was taken: 100 bytes with 60 accepted leaves 40 for the
        // next round.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

Files& Files::get() {
    static Files* files = new Files; // never destroyed: threads may still read during exit
    return *files;
}

Files::Files() : resourceRoot_(currentFolder()), writablePath_(withSeparator(currentFolder())) {}

void Files::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(paths);
}

void Files::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
}

std::vector<std::string> Files::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void Files::setResourceRoot(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    std::lock_guard<std::mutex> lock(mutex_);
    // The path is made absolute now, so a later change of the current folder does not move the
    // root.
    resourceRoot_ = ec ? dir : p.lexically_normal().string();
}

std::string Files::resourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void Files::setWritablePath(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec)
        p = dir;
    p = p.lexically_normal();
    fs::create_directories(p, ec);
    // Failure is only logged and the path is still adopted, so later writes there report the
    // trouble through their own result.
    if (ec)
        log("Files: cannot create the writable folder %s: %s", p.c_str(), ec.message().c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSeparator(p.string());
}

std::string Files::writablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

// The caller must hold mutex_, which is not recursive; taking it here as well would deadlock
// fullPath.
std::string Files::fullPathLocked(const std::string& name) const {
    if (name.empty())
        return "";
    fs::path n(name);
    if (n.is_absolute())
        return isFile(n) ? name : "";
    fs::path root(resourceRoot_);
    for (const std::string& sp : searchPaths_) {
        fs::path base(sp);
        if (!base.is_absolute())
            base = root / base;
        // Normalizing is purely textual: root "/app", search path "res/../img" and name "a.png"
        // give "/app/img/a.png". The first existing file wins, so earlier search paths shadow
        // later ones.
        fs::path candidate = (base / n).lexically_normal();
        if (isFile(candidate))
            return candidate.string();
    }
    fs::path candidate = (root / n).lexically_normal();
    return isFile(candidate) ? candidate.string() : "";
}

std::string Files::fullPath(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fullPathLocked(name);
}

Data Files::readAll(const std::string& nameOrPath) const {
    std::string path = fullPath(nameOrPath);
    std::vector<unsigned char> bytes;
    if (path.empty() || !readFile(path, bytes))
        return Data();
    return Data(std::move(bytes));
}

std::string Files::readText(const std::string& nameOrPath) const {
    Data d = readAll(nameOrPath);
    // A missing file and an empty one both read as ""; use exists() or readAll() to tell them
    // apart.
    if (d.isNull())
        return "";
    return std::string(reinterpret_cast<const char*>(d.bytes()), d.size());
}

bool Files::exists(const std::string& path) const {
    return !fullPath(path).empty();
}

bool Files::remove(const std::string& path) {
    std::string full = fullPath(path);
    if (full.empty())
        return false;
    std::error_code ec;
    return fs::remove(full, ec) && !ec;
}

// Only the setup needs the lock; the disk work runs outside it, so a slow write does not hold up
// lookups. Parent folders are not created here.
bool Files::writeWhole(const std::string& path, const void* bytes, size_t size, unsigned mode) {
    if (path.empty() || (bytes == nullptr && size > 0))
        return false;
    fs::path target(path);
    bool inject = false;
    size_t failAfter = 0;
    unsigned long counter = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!target.is_absolute())
            target = fs::path(writablePath_) / target;
        inject = failArmed_;
        failAfter = failAfter_;
        // The hook works once: it is disarmed in the same locked section that reads it, so two
        // threads cannot both take it.
        failArmed_ = false;
        counter = ++tempCounter_;
    }
    if (!target.has_filename())
        return false;

    // Same folder as the target, so the final rename never crosses file systems.
    fs::path temp =
        target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                std::to_string(::getpid()) + "." + std::to_string(counter));
    // O_EXCL refuses an existing name instead of overwriting it. Process id and counter keep names
    // apart: process 12, third write of "a.db" uses ".a.db.tmp12.3". The process umask may still
    // clear bits of mode.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        log("Files: cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    bool ok;
    if (inject) {
        // The part is capped at size, so a hook set to 10 bytes writes all of a 4-byte file and
        // still fails it.
        size_t part = failAfter < size ? failAfter : size;
        writeAll(fd, p, part);
        ok = false;
    } else {
        // The data is forced to disk before the rename, so that a crash does not leave the final
        // name on contents that were never stored.
        ok = writeAll(fd, p, size) && ::fsync(fd) == 0;
    }
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
        log("Files: writing %s failed, the old file is kept", target.c_str());
    }
    return ok;
}

void Files::failNextWriteAfter(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    failArmed_ = true;
    failAfter_ = bytes;
}

} // namespace hostkit
