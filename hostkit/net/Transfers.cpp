/*
 * Runs HTTP transfers on one worker thread that drives a libcurl multi handle. Callers put work
 * into queues under mutex_ and wake the worker; run() swaps the queues out, and from then on the
 * easy handles and the maps of running transfers belong to the worker alone. start() creates the
 * multi handle and the thread when none runs, and shutdown() joins the thread before it cleans
 * that handle up. A transfer leaves through the finish lambda or through the stop branch of run(),
 * and both send the worker's reference to the main thread.
 */
#include "hostkit/net/Transfers.h"

#include "hostkit/base/MainThread.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace hostkit {
namespace {

constexpr long kMaxRedirects = 5;
// The worker wakes at least this often even when nothing happens, as a safety net only: new
// transfers, cancellations and shutdown wake it at once.
constexpr int kIdleWaitMs = 1000;

// libcurl holds raw pointers to this struct and to its error array, so it must stay at one address
// while easy is alive.
struct Running {
    std::uint64_t id = 0;
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
};

// Any result other than the byte count makes libcurl abort with a write error, which is how a
// false from write() ends the transfer.
size_t onWrite(char* bytes, size_t size, size_t count, void* user) {
    auto* running = static_cast<Running*>(user);
    const size_t total = size * count;
    return running->transfer->write(bytes, total) ? total : 0;
}

// libcurl passes a total of 0 while the size is unknown, which becomes -1 here. Returning 0 lets
// the transfer go on.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* running = static_cast<Running*>(user);
    running->transfer->progress(static_cast<std::int64_t>(dlNow),
                                dlTotal > 0 ? static_cast<std::int64_t>(dlTotal) : -1);
    return 0;
}

void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Gives null when libcurl has no handle to offer. The caller stores the result in r.easy; r and
// its transfer must outlive it, since the error buffer, the POST body and the header list are used
// in place.
CURL* makeEasy(Running& r) {
    CURL* easy = curl_easy_init();
    if (!easy)
        return nullptr;
    const Transfer& t = *r.transfer;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    // Without this libcurl does not call the progress callback.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &r);
    if (t.connectTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    if (t.totalTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.totalTimeoutMs);
    // The limit and the time work as a pair. A stall ends with CURLE_OPERATION_TIMEDOUT, so
    // outcomeOf() reports it as timedOut.
    if (t.stallTimeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.stallTimeoutSeconds);
    }
    for (const std::string& h : t.headers)
        r.headers = curl_slist_append(r.headers, h.c_str());
    if (r.headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.headers);
    if (t.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The body stays alive in the transfer for as long as the handle.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        // data() of an empty vector may be null, and with a null pointer libcurl would ask a read
        // callback for the body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         t.body.empty() ? "" : reinterpret_cast<const char*>(t.body.data()));
    }
    return easy;
}

// The handle leaves the multi before it is destroyed, and the header list it uses is freed last. A
// null easy is skipped, so this also serves a transfer whose set-up failed.
void release(CURLM* multi, Running& r) {
    if (r.easy) {
        curl_multi_remove_handle(multi, r.easy);
        curl_easy_cleanup(r.easy);
        r.easy = nullptr;
    }
    curl_slist_free_all(r.headers);
    r.headers = nullptr;
}

// Must run before release(), as the status is read from the live handle. A 404 still gives
// completed = true, with status 404.
TransferOutcome outcomeOf(const Running& r, CURLcode code) {
    TransferOutcome out;
    out.curlCode = static_cast<int>(code);
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    out.status = status;
    out.completed = code == CURLE_OK;
    out.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    if (!out.completed)
        out.error = r.error[0] ? r.error : curl_easy_strerror(code);
    return out;
}

// A transfer may hold what its owner's callbacks hold (nodes, refs): main-thread objects. The
// worker's reference goes to the main thread, so the worker is never the one to let go last.
void releaseOnMain(std::vector<std::shared_ptr<Transfer>> transfers) {
    // The task body is empty on purpose: destroying the captured vector is what lets the
    // references go.
    if (!transfers.empty())
        postToMain([transfers = std::move(transfers)] {});
}

} // namespace

Transfers& Transfers::get() {
    static Transfers transfers; // its destructor stops and joins the worker at exit
    return transfers;
}

Transfers::~Transfers() {
    shutdown();
}

bool Transfers::isHttpUrl(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https")
        return false;
    const size_t hostStart = colon + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string host = url.substr(hostStart, hostEnd - hostStart);
    if (host.empty())
        return false;
    // No control characters or spaces anywhere: libcurl would refuse some, servers misread others.
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// Takes lifecycle_ before mutex_, the order shutdown() uses too. A transfer callback calling this
// could wait for a shutdown() that is itself waiting for the worker.
std::uint64_t Transfers::start(std::shared_ptr<Transfer> transfer) {
    curlGlobalInit();
    LockGuard<Mutex> life(lifecycle_);
    LockGuard<Mutex> lock(mutex_);
    const std::uint64_t id = nextId_++;
    incoming_.emplace_back(id, std::move(transfer));
    ++active_;
    // stop_ is still true after an earlier shutdown and would end the new worker at once. The new
    // thread first needs mutex_, held here, so it sees multi_ set.
    if (!worker_.joinable()) {
        stop_ = false;
        multi_ = curl_multi_init();
        worker_ = std::thread([this] { run(); });
    } else {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    return id;
}

// Needs only mutex_, which the worker does not hold while it calls into a transfer. A joinable
// worker_ under that lock also means multi_ is alive.
void Transfers::cancel(std::uint64_t id) {
    LockGuard<Mutex> lock(mutex_);
    if (!worker_.joinable())
        return;
    cancels_.push_back(id);
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void Transfers::shutdown() {
    LockGuard<Mutex> life(lifecycle_);
    std::thread worker;
    {
        LockGuard<Mutex> lock(mutex_);
        if (!worker_.joinable())
            return;
        stop_ = true;
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        // Moved out so that the join happens without mutex_: run() needs that mutex to see stop_,
        // and joining under it would deadlock.
        worker = std::move(worker_);
    }
    worker.join();
    LockGuard<Mutex> lock(mutex_);
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

size_t Transfers::active() const {
    LockGuard<Mutex> lock(mutex_);
    return active_;
}

void Transfers::run() {
    CURLM* multi = nullptr;
    {
        LockGuard<Mutex> lock(mutex_);
        multi = static_cast<CURLM*>(multi_);
    }
    std::map<std::uint64_t, std::unique_ptr<Running>> running;
    std::map<CURL*, std::uint64_t> byHandle;

    // The id must be in the running map. The handle is gone before finished() is called, so no
    // write or progress can follow it.
    auto finish = [&](std::uint64_t id, const TransferOutcome& outcome) {
        auto it = running.find(id);
        std::shared_ptr<Transfer> transfer = it->second->transfer;
        byHandle.erase(it->second->easy);
        release(multi, *it->second);
        running.erase(it);
        {
            // Counted out first, so whoever sees the completion posted also sees the count.
            LockGuard<Mutex> lock(mutex_);
            --active_;
        }
        transfer->finished(outcome);
        std::vector<std::shared_ptr<Transfer>> done;
        done.push_back(std::move(transfer));
        releaseOnMain(std::move(done));
    };

    for (;;) {
        std::deque<std::pair<std::uint64_t, std::shared_ptr<Transfer>>> incoming;
        std::vector<std::uint64_t> cancels;
        bool stop = false;
        {
            LockGuard<Mutex> lock(mutex_);
            incoming.swap(incoming_);
            cancels.swap(cancels_);
            stop = stop_;
        }
        // Queued transfers are dropped like running ones. The multi handle is left to shutdown(),
        // which cleans it up after the join.
        if (stop) {
            std::vector<std::shared_ptr<Transfer>> dropped;
            for (auto& [id, transfer] : incoming) {
                transfer->dropped();
                dropped.push_back(std::move(transfer));
            }
            for (auto& [id, r] : running) {
                release(multi, *r);
                r->transfer->dropped();
                dropped.push_back(std::move(r->transfer));
            }
            {
                LockGuard<Mutex> lock(mutex_);
                active_ = 0;
            }
            releaseOnMain(std::move(dropped));
            return;
        }
        for (auto& [id, transfer] : incoming) {
            auto r = std::make_unique<Running>();
            r->id = id;
            r->transfer = std::move(transfer);
            r->easy = makeEasy(*r);
            // Ids are unique, so the map takes it; the reference is to what the map holds.
            Running& ref = *running.emplace(id, std::move(r)).first->second;
            if (!ref.easy || curl_multi_add_handle(multi, ref.easy) != CURLM_OK) {
                TransferOutcome failed;
                failed.curlCode = CURLE_FAILED_INIT;
                failed.error = "the transfer could not be set up";
                finish(id, failed);
                continue;
            }
            byHandle.emplace(ref.easy, id);
        }
        // Cancels come after the new transfers are added, so one started and cancelled between two
        // passes is found here and still gets its finished() call.
        for (std::uint64_t id : cancels) {
            if (running.count(id) == 0)
                continue;
            TransferOutcome cancelled;
            cancelled.cancelled = true;
            cancelled.curlCode = CURLE_ABORTED_BY_CALLBACK;
            cancelled.error = "cancelled";
            finish(id, cancelled);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            auto h = byHandle.find(msg->easy_handle);
            if (h == byHandle.end())
                continue;
            const std::uint64_t id = h->second;
            // The outcome is built before finish() removes the handle, since msg does not survive
            // that removal.
            finish(id, outcomeOf(*running.at(id), msg->data.result));
        }
        // Returns early on socket activity, on a libcurl timer or on a wakeup. A wakeup sent
        // before this call is remembered, so work queued during the pass is not left waiting.
        curl_multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr);
    }
}

} // namespace hostkit
