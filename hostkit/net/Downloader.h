#pragma once
// The engine's file downloader. A file task fetches a URL into a file of the writable folder:
// the bytes go to "<path>.tmp" beside it, which replaces the file only once the whole body has
// arrived with a 2xx status; on any failure the temporary file is removed and a file already at
// the path stays as it was. A data task keeps the body in memory (at most 16 MiB).
//
// Tasks run on the network worker (Transfers.h); every callback runs on the main thread, at the
// start of a frame. Each task ends with exactly one success or error callback; progress comes
// before it, at most once per frame (coalesced), and once with the final count. A cancelled task
// ends with the error kErrorCancelled. Destroying the downloader cancels its tasks without any
// further callback; doing so inside one of its own callbacks is safe.
//
// There is no time-out on a whole download (files may be large), but a connection that takes
// over 30 s, or a transfer that brings less than one byte a second for 60 s, fails.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {

struct DownloadTask {
    std::uint64_t id = 0;
    std::string identifier;
    std::string requestURL;
    std::string storagePath; // "" for a data task
};

struct DownloaderHints {
    long connectTimeoutMs = 30000;
    long stallTimeoutSeconds = 60;
};

class Downloader {
public:
    // Error codes given to onTaskError, with what errorCodeInternal then holds.
    static constexpr int kErrorRefused = 1;   // not an http(s) URL or not a writable-folder path
    static constexpr int kErrorNetwork = 2;   // network, time-out or TLS failure: libcurl's code
    static constexpr int kErrorHttp = 3;      // a status outside 2xx: the status
    static constexpr int kErrorFile = 4;      // the file could not be written or renamed: errno
    static constexpr int kErrorCancelled = 5; // cancelTask or cancelAll: 0
    static constexpr size_t kMaxDataBytes = 16u << 20;

    explicit Downloader(const DownloaderHints& hints = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // (task, bytes received since the last report, received so far, expected or -1)
    std::function<void(const DownloadTask&, std::int64_t, std::int64_t, std::int64_t)>
        onTaskProgress;
    std::function<void(const DownloadTask&)> onFileTaskSuccess;
    std::function<void(const DownloadTask&, std::vector<unsigned char>& data)> onDataTaskSuccess;
    // (task, error code, internal code, message)
    std::function<void(const DownloadTask&, int, int, const std::string&)> onTaskError;

    // storagePath: absolute inside the writable folder, or relative to it; no ".." parts. A
    // refused URL or path, or a path another task of this process is writing, still gives a
    // task, which fails with kErrorRefused at the next frame.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");
    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                               const std::string& identifier = "");
    // False when no task of this downloader with that id is still running.
    bool cancelTask(std::uint64_t taskId);
    void cancelAll();

    // Tasks started and not ended (their last callback has not run yet).
    size_t runningCount() const;

private:
    struct Shared;
    class Job;
    std::shared_ptr<const DownloadTask> startTask(const std::string& url,
                                                  const std::string& storagePath,
                                                  const std::string& identifier, bool toFile);
    void refuse(const std::shared_ptr<DownloadTask>& task, const std::string& why);

    DownloaderHints hints_;
    std::shared_ptr<Shared> shared_;
};

} // namespace hostkit
