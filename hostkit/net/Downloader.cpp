/*
 * Runs downloads as jobs on the network worker and reports their results on the main thread.
 * startTask checks the path and URL, claims the path and starts a Job; the worker feeds the job's
 * write and progress, and finished settles the outcome and posts the closing report. Posted calls
 * reach the downloader through Shared, whose running map decides whether a task may still report:
 * erasing its entry is what entitles a task to its one closing callback. That map has no lock, so
 * creating and cancelling tasks belong to the main thread too.
 */
#include "hostkit/net/Downloader.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/base/ThreadSafety.h"
#include "hostkit/files/Files.h"
#include "hostkit/net/Transfers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

namespace hostkit {
namespace {

// One counter for the whole process, so an id from one downloader finds nothing in another's
// running map.
std::atomic<std::uint64_t> g_nextTaskId{1};

// Storage paths some file task of the process is writing: two tasks on one path would share
// one temporary file.
struct BusyPaths {
    Mutex mutex;
    // Holds resolved full paths, so two spellings of one file collide: with the root "/w/", both
    // "a.bin" and "/w/a.bin" become "/w/a.bin".
    std::set<std::string> paths HK_GUARDED_BY(mutex);

    // False when the path is already taken, and then the set is unchanged. The lock is needed
    // because jobs release their paths on the worker while new tasks claim on the main thread.
    bool claim(const std::string& path) {
        LockGuard<Mutex> lock(mutex);
        return paths.insert(path).second;
    }
    void release(const std::string& path) {
        LockGuard<Mutex> lock(mutex);
        paths.erase(path);
    }
};

BusyPaths& busyPaths() {
    static BusyPaths* busy = new BusyPaths; // never destroyed: the worker may release at exit
    return *busy;
}

// The full path inside the writable folder, or "" when the path leaves it or names no file.
std::string resolveStorage(const std::string& path) {
    const std::string root = Files::get().writablePath();
    if (root.empty() || path.empty())
        return "";
    std::string rest;
    if (path[0] == '/') {
        if (path.compare(0, root.size(), root) != 0)
            return "";
        // This relies on the root ending in '/'. With a root of "/w", "/w/a.bin" would leave
        // "/a.bin", whose empty first part is refused below.
        rest = path.substr(root.size());
    } else {
        rest = path;
    }
    // A NUL would end the path early in fopen, so the file opened would not be the one checked and
    // claimed here.
    if (rest.empty() || rest.find('\0') != std::string::npos ||
        rest.find('\\') != std::string::npos)
        return "";
    size_t start = 0;
    for (;;) {
        const size_t slash = rest.find('/', start);
        // On the last part slash is npos, and substr cuts the huge count down to the end of the
        // string. "a/b.bin" gives "a" and "b.bin"; "a//b" and "a/" each give an empty part and are
        // refused.
        const std::string part = rest.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return "";
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return root + rest;
}

} // namespace

// What the posted callbacks reach the downloader through; main thread only. owner is null once
// the downloader is gone, and then every callback still on its way is dropped.
struct Downloader::Shared {
    Downloader* owner = nullptr;
    std::map<std::uint64_t, std::uint64_t> running; // task id -> transfer id (0: refused)
};

// One running download. Posted calls hold the job by shared_ptr, so it outlives the worker's use
// of it, and the job holds Shared, so the running map stays valid after the downloader is gone.
class Downloader::Job : public Transfer, public std::enable_shared_from_this<Job> {
public:
    Job(std::shared_ptr<Shared> shared, std::shared_ptr<DownloadTask> task)
        : shared_(std::move(shared)), task_(std::move(task)) {
        if (!task_->storagePath.empty())
            tempPath_ = task_->storagePath + ".tmp";
    }

    ~Job() override { closeTemp(true); }

    bool write(const char* bytes, size_t size) override {
        if (tempPath_.empty()) {
            // Checked before the bytes are added: a body of exactly 16777216 bytes is accepted,
            // and a piece that would go one byte over is refused whole.
            if (data_.size() + size > kMaxDataBytes) {
                tooLarge_ = true;
                return false;
            }
            data_.insert(data_.end(), bytes, bytes + size);
            return true;
        }
        // The file is opened at the first bytes, so a transfer that fails before any body arrives
        // creates none.
        if (!file_ && !openTemp())
            return false;
        if (std::fwrite(bytes, 1, size, file_) != size) {
            // finished tells a file failure by a nonzero value, so EIO stands in when errno was
            // left at 0.
            fileErrno_ = errno ? errno : EIO;
            return false;
        }
        return true;
    }

    void progress(std::int64_t received, std::int64_t expected) override {
        received_.store(received);
        expected_.store(expected);
        // The flag lets one posted call cover many reports. If 100, 250 and 400 bytes are reported
        // before the main thread gets there, the callback runs once, with a delta and a total of
        // 400.
        if (received > 0 && !progressQueued_.exchange(true)) {
            auto self = shared_from_this();
            postToMain([self] {
                // Cleared before the counters are read, so a report arriving meanwhile posts a new
                // call instead of being lost.
                self->progressQueued_.store(false);
                self->deliverProgress();
            });
        }
    }

    // The order of the tests picks the error: a cancel wins, then the job's own write failures,
    // which the transfer's outcome could not name. The commit comes last, so an incomplete body or
    // a 404 page never replaces the stored file.
    void finished(const TransferOutcome& outcome) override {
        int code = 0;
        int internal = 0;
        std::string message;
        if (outcome.cancelled) {
            code = kErrorCancelled;
            message = "cancelled";
        } else if (fileErrno_ != 0) {
            code = kErrorFile;
            internal = fileErrno_;
            message = "the file could not be written";
        } else if (tooLarge_) {
            code = kErrorNetwork;
            internal = outcome.curlCode;
            message = "the data is larger than a data task accepts";
        } else if (!outcome.completed) {
            code = kErrorNetwork;
            internal = outcome.curlCode;
            message = outcome.error;
        } else if (outcome.status < 200 || outcome.status >= 300) {
            code = kErrorHttp;
            internal = static_cast<int>(outcome.status);
            message = "HTTP status " + std::to_string(outcome.status);
        } else if (!tempPath_.empty() && !commitFile(internal)) {
            code = kErrorFile;
            message = "the file could not be stored";
        }
        if (code != 0)
            closeTemp(true);
        // The path is given back only after the rename or the removal, since another task may
        // claim it from here on.
        release();

        auto self = shared_from_this();
        postToMain([self, code, internal, message] {
            // Brings the reported total up to the full size before the success callback. It
            // reports nothing when that count was already delivered or the body was empty.
            if (code == 0)
                self->deliverProgress();
            self->end(code, internal, message);
        });
    }

    // Posts nothing, so the task gets no closing callback; the temporary file and the claimed path
    // are still given up.
    void dropped() override {
        closeTemp(true);
        release();
    }

private:
    bool openTemp() {
        // "wb" empties a temporary file left by an earlier run.
        file_ = std::fopen(tempPath_.c_str(), "wb");
        if (!file_)
            fileErrno_ = errno ? errno : EIO;
        return file_ != nullptr;
    }

    void closeTemp(bool remove) {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (remove && !tempPath_.empty() && !committed_)
            std::remove(tempPath_.c_str());
    }

    // The whole body is in the temporary file: it replaces the file at the storage path.
    bool commitFile(int& err) {
        if (!file_ && !openTemp()) { // an empty body writes nothing before this
            err = fileErrno_;
            return false;
        }
        // Buffered bytes may reach the disk only here, so a full disk can show up this late. Both
        // results are taken before they are tested, so the file is closed even when the flush
        // failed.
        const bool flushed = std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed || !closed ||
            std::rename(tempPath_.c_str(), task_->storagePath.c_str()) != 0) {
            err = errno ? errno : EIO;
            return false;
        }
        committed_ = true;
        return true;
    }

    void release() {
        // Releases at most once: a second release could free the claim of a later task on the same
        // path.
        if (!task_->storagePath.empty() && !released_) {
            released_ = true;
            busyPaths().release(task_->storagePath);
        }
    }

    // Main thread.
    void deliverProgress() {
        const std::int64_t received = received_.load();
        // The second test drops a progress call that arrives after the task has ended.
        if (received == delivered_ || shared_->running.count(task_->id) == 0)
            return;
        const std::int64_t delta = received - delivered_;
        delivered_ = received;
        Downloader* owner = shared_->owner;
        if (!owner || !owner->onTaskProgress)
            return;
        auto callback = owner->onTaskProgress; // survives the downloader's end inside the call
        callback(*task_, delta, received, expected_.load());
    }

    // Main thread.
    void end(int code, int internal, const std::string& message) {
        // The entry goes before the callback runs, so inside it runningCount no longer includes
        // this task and cancelTask answers false for it.
        if (shared_->running.erase(task_->id) == 0)
            return;
        Downloader* owner = shared_->owner;
        if (!owner)
            return;
        if (code != 0) {
            if (auto callback = owner->onTaskError)
                callback(*task_, code, internal, message);
        } else if (tempPath_.empty()) {
            // The body is passed by mutable reference, so the callback may move it out instead of
            // copying.
            if (auto callback = owner->onDataTaskSuccess)
                callback(*task_, data_);
        } else if (auto callback = owner->onFileTaskSuccess) {
            callback(*task_);
        }
    }

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<DownloadTask> task_;
    std::string tempPath_;
    // Worker thread until finished; then read by the posted end.
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> data_;
    int fileErrno_ = 0;
    bool tooLarge_ = false;
    bool committed_ = false;
    bool released_ = false;
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{-1};
    std::atomic<bool> progressQueued_{false};
    std::int64_t delivered_ = 0; // main thread
};

Downloader::Downloader(const DownloaderHints& hints)
    : hints_(hints), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

Downloader::~Downloader() {
    // Cleared before the cancels, so the ends they lead to find no owner and stay silent.
    shared_->owner = nullptr;
    for (const auto& [taskId, transferId] : shared_->running) {
        if (transferId != 0)
            Transfers::get().cancel(transferId);
    }
}

std::shared_ptr<const DownloadTask>
Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                   const std::string& identifier) {
    return startTask(url, storagePath, identifier, true);
}

std::shared_ptr<const DownloadTask>
Downloader::createDownloadDataTask(const std::string& url, const std::string& identifier) {
    return startTask(url, "", identifier, false);
}

std::shared_ptr<const DownloadTask> Downloader::startTask(const std::string& url,
                                                          const std::string& storagePath,
                                                          const std::string& identifier,
                                                          bool toFile) {
    auto task = std::make_shared<DownloadTask>();
    task->id = g_nextTaskId.fetch_add(1);
    task->identifier = identifier;
    task->requestURL = url;
    if (toFile) {
        task->storagePath = resolveStorage(storagePath);
        if (task->storagePath.empty()) {
            // The task keeps the caller's own spelling, for the error callback to show.
            task->storagePath = storagePath;
            refuse(task, "the storage path is not a file of the writable folder");
            return task;
        }
    }
    if (!Transfers::isHttpUrl(url)) {
        refuse(task, "only http and https URLs are downloaded");
        return task;
    }
    // Claimed after the other checks because refuse releases nothing; from here on the job gives
    // the path back.
    if (toFile && !busyPaths().claim(task->storagePath)) {
        refuse(task, "another download is writing this file");
        return task;
    }
    auto job = std::make_shared<Job>(shared_, task);
    job->url = url;
    job->connectTimeoutMs = hints_.connectTimeoutMs;
    job->stallTimeoutSeconds = hints_.stallTimeoutSeconds;
    // The job's end is posted to the main thread, so it cannot look for this entry before it is
    // stored, however fast the worker is.
    shared_->running[task->id] = Transfers::get().start(job);
    return task;
}

// Reports by a posted call, so the caller holds the task before its error arrives. The 0 entry
// counts as running until then but has no transfer to cancel.
void Downloader::refuse(const std::shared_ptr<DownloadTask>& task, const std::string& why) {
    shared_->running[task->id] = 0;
    std::weak_ptr<Shared> weak = shared_;
    postToMain([weak, task, why] {
        auto shared = weak.lock();
        if (!shared || shared->running.erase(task->id) == 0 || !shared->owner)
            return;
        if (auto callback = shared->owner->onTaskError)
            callback(*task, kErrorRefused, 0, why);
    });
}

bool Downloader::cancelTask(std::uint64_t taskId) {
    auto it = shared_->running.find(taskId);
    if (it == shared_->running.end() || it->second == 0)
        return false;
    // This only asks: the entry stays until the posted end runs, and a task whose success is
    // already posted still ends with success.
    Transfers::get().cancel(it->second);
    return true;
}

void Downloader::cancelAll() {
    for (const auto& [taskId, transferId] : shared_->running) {
        if (transferId != 0)
            Transfers::get().cancel(transferId);
    }
}

size_t Downloader::runningCount() const {
    return shared_->running.size();
}

} // namespace hostkit
