// One small request and its answer over loopback: through the whole link (send queue and
// thread, socket, receive and logic threads, main-thread message list) beside a plain
// two-thread blocking TCP ping-pong of the same bytes. Prints both medians and their ratio.
// Then large answers (a 64 KiB and a 1 MiB body) from the server to the main-thread list, as
// time per answer and bytes a second.

#include "Basic/EncryptKeys.h"
#include "Basic/Levels.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

bool readAll(int fd, unsigned char* to, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, to + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* from, size_t n) {
    size_t sent = 0;
    while (sent < n) {
        const ssize_t r = ::send(fd, from + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

// A listening socket on 127.0.0.1 and its port.
int listenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(fd, 4);
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

// The server side of both runs: reads whole packets and answers each with reply.
void answerPackets(int listener, const Bytes& reply) {
    const int fd = ::accept(listener, nullptr, nullptr);
    unsigned char head[4];
    std::vector<unsigned char> rest;
    while (readAll(fd, head, 4)) {
        int total;
        std::memcpy(&total, head, 4);
        rest.resize(static_cast<size_t>(total) - 4);
        if (!readAll(fd, rest.data(), rest.size()) || !writeAll(fd, reply.data(), reply.size()))
            break;
    }
    ::close(fd);
}

// The request and the answer as they travel: built by the game's own coder.
Bytes wireBytes(int id, const char* name, Levels& body) {
    CClineConfig coder;
    char* buffer = nullptr;
    const int length = coder.getBuffer(id, name, &body, buffer);
    sMap packet;
    packet.fastSet(-1, buffer, length, true, 140, keys::packetKey());
    packet.autoPack(id, 3, name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    return Bytes(bytes, bytes + packet.length());
}

Levels& request() {
    static Levels r;
    if (r.entries() == nullptr) {
        r.insert("RoomNum", "201234");
        r.insert("UserID", "10086");
    }
    return r;
}

Bytes answer() {
    Levels a;
    a.insert("Result", "1");
    a.insert("RoomNum", "201234");
    return wireBytes(MSG_JOIN_ROOM_OK, "server", a);
}

// An answer whose body (record text and its NUL) is exactly bodyBytes long.
Bytes largeAnswer(size_t bodyBytes) {
    Levels a;
    a.insert("k", std::string(bodyBytes - 3, 'v'));
    return wireBytes(MSG_JOIN_ROOM_OK, "server", a);
}

std::vector<double> linkSamples;
std::vector<double> plainSamples;

// Requests through the link, each answered by reply: the time from the request to the answer's
// arrival in the main-thread list (the answer's bytes cross the socket, are unscrambled by the
// receive thread and parsed by the logic thread). Each time also goes to samples when given.
void linkRequests(benchmark::State& state, const Bytes& reply, std::vector<double>* samples) {
    int port = 0;
    const int listener = listenLoopback(port);
    std::thread server(answerPackets, listener, reply);
    CClineConfig link;
    if (link.CilentOL("127.0.0.1", port) == nullptr) {
        state.SkipWithError("connect failed");
        server.join();
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        link.Sends(&request(), MSG_JOIN_ROOM, "10086");
        sMap* received = nullptr;
        while ((received = link.getContainer()) == nullptr)
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bool whole = received->length() + 4 == static_cast<int>(reply.size());
        delete received;
        if (!whole)
            state.SkipWithError("answer cut short");
        state.SetIterationTime(seconds);
        if (samples != nullptr)
            samples->push_back(seconds);
    }
    link.clear();
    server.join();
    ::close(listener);
}

void BM_LinkRoundTrip(benchmark::State& state) {
    linkRequests(state, answer(), &linkSamples);
}

void BM_PlainPingPong(benchmark::State& state) {
    int port = 0;
    const int listener = listenLoopback(port);
    std::thread server(answerPackets, listener, answer());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    const Bytes out = wireBytes(MSG_JOIN_ROOM, "10086", request());
    Bytes in(answer().size());
    for (auto _ : state) {
        const auto start = Clock::now();
        writeAll(fd, out.data(), out.size());
        readAll(fd, in.data(), in.size());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        plainSamples.push_back(seconds);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    server.join();
    ::close(listener);
}

void BM_LinkLargeAnswer(benchmark::State& state) {
    const auto bodyBytes = static_cast<size_t>(state.range(0));
    linkRequests(state, largeAnswer(bodyBytes), nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
}

BENCHMARK(BM_LinkRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_PlainPingPong)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_LinkLargeAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->MinTime(1.0);

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double link = median(linkSamples) * 1e6;
    const double plain = median(plainSamples) * 1e6;
    std::printf("median round trip: link %.1f us, plain ping-pong %.1f us, ratio %.2f (target "
                "within 3)\n",
                link, plain, plain > 0 ? link / plain : 0.0);
    return 0;
}
