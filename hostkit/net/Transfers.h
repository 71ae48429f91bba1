#pragma once
// The one network worker under the HTTP client and the downloader: a thread that runs every
// transfer over libcurl's multi interface, so any number of transfers run at once and a stalled
// one holds up nothing. Owners hand in a Transfer and hear back on the worker thread; they post
// what the game should see to the main thread themselves. Once a transfer has finished or been
// dropped, the worker posts its reference to the main thread, so whatever the transfer holds is
// released there; owners must not keep a copy of anything it holds on the worker either.
//
// Every transfer follows at most 5 redirects, speaks only http and https (redirects included),
// checks TLS certificates and host names, and never goes through a proxy for loopback addresses.
// Time-outs run on the real clock: the manual test clock does not move them.

#include "hostkit/base/ThreadSafety.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostkit {

// How a transfer ended.
struct TransferOutcome {
    // The transfer ran to its end (whatever the status); false on a network, time-out or write
    // failure, and on cancellation.
    bool completed = false;
    bool cancelled = false;
    bool timedOut = false;
    long status = 0;   // HTTP status of the last response, 0 when none came
    int curlCode = 0;  // libcurl's result code
    std::string error; // libcurl's description of the failure, "" when completed
};

// One transfer, as its owner describes it. The worker calls write, progress and finished on
// its own thread, in that order; finished comes exactly once (also for a cancelled transfer),
// or dropped instead when the worker shuts down. None of them may call start or shutdown.
class Transfer {
public:
    virtual ~Transfer() = default;

    std::string url;
    bool post = false;
    std::vector<unsigned char> body;  // POST body
    std::vector<std::string> headers; // "Name: value"
    long connectTimeoutMs = 30000;
    long totalTimeoutMs = 0; // 0: no limit on the whole transfer
    // Aborts when fewer than one byte a second arrives for this long; 0: never.
    long stallTimeoutSeconds = 0;

    // Received bytes; false aborts the transfer as a write failure.
    virtual bool write(const char* bytes, size_t size) = 0;
    // Bytes received so far and expected (-1 when the server did not say).
    virtual void progress(std::int64_t received, std::int64_t expected) {}
    virtual void finished(const TransferOutcome& outcome) = 0;
    // Worker thread, when the worker shuts down with the transfer still running; nothing is
    // reported to the game then.
    virtual void dropped() {}
};

class Transfers {
public:
    static Transfers& get();
    ~Transfers();
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    // True for an absolute URL whose scheme is http or https (any letter case) and which has a
    // host; everything else is refused before it reaches libcurl.
    static bool isHttpUrl(const std::string& url);

    // Any thread. Starts the worker when it is not running. The id names it for cancel().
    std::uint64_t start(std::shared_ptr<Transfer> transfer);
    // Any thread. A transfer still running ends with finished(cancelled); unknown or ended ids
    // are ignored.
    void cancel(std::uint64_t id);
    // Stops the worker and joins it: running transfers are dropped. A later start() starts a
    // new worker. Safe to call more than once and from exit paths; not from the worker.
    void shutdown();

    // Transfers handed in and not finished yet (tests).
    size_t active() const;

private:
    Transfers() = default;
    void run();

    // Held by start and shutdown, so a worker is never started while the last one is joined.
    Mutex lifecycle_;
    mutable Mutex mutex_;
    std::thread worker_ HK_GUARDED_BY(mutex_);
    void* multi_ HK_GUARDED_BY(mutex_) = nullptr; // CURLM*, lives while the worker runs
    bool stop_ HK_GUARDED_BY(mutex_) = false;
    std::uint64_t nextId_ HK_GUARDED_BY(mutex_) = 1;
    std::deque<std::pair<std::uint64_t, std::shared_ptr<Transfer>>> incoming_ HK_GUARDED_BY(mutex_);
    std::vector<std::uint64_t> cancels_ HK_GUARDED_BY(mutex_);
    size_t active_ HK_GUARDED_BY(mutex_) = 0;
};

} // namespace hostkit
