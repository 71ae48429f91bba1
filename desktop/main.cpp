// The desktop launcher: starts the stand-in servers on loopback and points the game at them,
// starts the Java VM with our Java side (the phone's activity), calls the application-init hook,
// then runs the launch and the frame loop on the real clock at 60 frames a second. It prints the
// engine log, the platform message boxes, every scene switch, prompt, toast and message box as
// they happen, and takes the player's commands from standard input (CommandReader.h). Ctrl-C
// or "quit" takes the program's way out (the director ends).
//
//   thirteen [--seconds N] [--data DIR] [--res DIR] [--link TEXT] [--server HOST:PORT]
//            [--script FILE] [--seed N] [--shots DIR]

#include "CConfig/Singleton.h"
#include "CommandReader.h"
#include "GameApplication.h"
#include "Interface/WXLogin.h"
#include "JavaSide.h"
#include "PlayServers.h"
#include "ScreenReporter.h"
#include "ShotTaker.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/net/Transfers.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The Java VM handles SIGSEGV itself (its null checks and safepoints) and keeps memory to the
// end; AddressSanitizer must leave both alone in this program.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}
#endif

namespace {

std::atomic<bool> g_interrupted{false};

void onInterrupt(int) {
    g_interrupted.store(true);
}

void usage() {
    std::fprintf(
        stderr,
        "usage: thirteen [--seconds N] [--data DIR] [--res DIR] [--link TEXT]\n"
        "                [--server HOST:PORT] [--script FILE] [--seed N] [--shots DIR]\n"
        "  --seconds N         end after N seconds, 0 to 1e9 (default: until Ctrl-C)\n"
        "  --data DIR          writable folder, kept between runs (default: %s)\n"
        "  --res DIR           the built sample pack (default: %s)\n"
        "  --link TEXT         the invitation link the activity was opened with\n"
        "  --server HOST:PORT  another login server (default: the stand-ins on loopback)\n"
        "  --script FILE       runs the commands of FILE, then those of standard input\n"
        "  --seed N            deals and bots of the stand-in servers (default 1)\n"
        "  --shots DIR         a picture into DIR at every scene switch and opened dialog\n"
        "  %s\n",
        HK_PLAY_DATA, HK_RES_DIR, play::CommandReader::usage());
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Standard input, line by line, into the command reader, on a thread of its own so the frames
// never wait for the player. A pipe wakes it to leave; the end of input only ends the reading.
class StdinLines {
public:
    explicit StdinLines(play::CommandReader& reader) : reader_(reader) {
        if (pipe(wake_) != 0) {
            wake_[0] = wake_[1] = -1;
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~StdinLines() {
        if (wake_[1] >= 0) {
            const char byte = 0;
            while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
            }
        }
        if (thread_.joinable())
            thread_.join();
        for (int fd : wake_) {
            if (fd >= 0)
                close(fd);
        }
    }

private:
    void run() {
        std::string pending;
        char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (!pending.empty())
                    reader_.addLine(pending);
                return;
            }
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                reader_.addLine(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }

    play::CommandReader& reader_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

// About 31 years: far beyond any run, far below the microsecond range.
constexpr double kMaxSeconds = 1e9;

int main(int argc, char** argv) {
    double seconds = -1;
    std::string data = HK_PLAY_DATA;
    std::string res = HK_RES_DIR;
    std::string link;
    std::string script;
    std::string shots;
    play::PlayOptions playOptions;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Bounded so the limit in microseconds cannot overflow (inf, 1e300).
            if (end == argv[i] || *end != '\0' || !(seconds >= 0 && seconds <= kMaxSeconds)) {
                usage();
                return 2;
            }
        } else if (arg == "--data" && hasValue) {
            data = argv[++i];
        } else if (arg == "--res" && hasValue) {
            res = argv[++i];
        } else if (arg == "--link" && hasValue) {
            link = argv[++i];
        } else if (arg == "--server" && hasValue) {
            playOptions.loginServer = argv[++i];
            std::string host;
            uint16_t port = 0;
            if (!play::PlayServers::parseHostPort(playOptions.loginServer, host, port)) {
                usage();
                return 2;
            }
        } else if (arg == "--script" && hasValue) {
            script = argv[++i];
        } else if (arg == "--shots" && hasValue) {
            shots = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            char* end = nullptr;
            const unsigned long seed = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || seed > 0xFFFFFFFFul) {
                usage();
                return 2;
            }
            playOptions.seed = static_cast<uint32_t>(seed);
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    hostkit::setLogSink([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    hostkit::setMessageBoxSink([](const hostkit::MessageBoxRecord& box) {
        std::printf("[platform message box%s%s] %s\n", box.title.empty() ? "" : ": ",
                    box.title.c_str(), box.text.c_str());
        std::fflush(stdout);
    });

    std::error_code ec;
    std::filesystem::path resPath = std::filesystem::absolute(res, ec);
    if (ec || !std::filesystem::is_directory(resPath)) {
        std::fprintf(stderr, "thirteen: no sample pack at %s (build the respack target)\n",
                     res.c_str());
        return 1;
    }
    // The game adds the search path "res"; it resolves against the folder that holds it.
    hostkit::Files& files = hostkit::Files::get();
    files.setResourceRoot(resPath.parent_path().string());
    files.setSearchPaths({resPath.string()});
    files.setWritablePath(data);
    hostkit::Settings::get().reload();
    std::printf("thirteen: resources %s, writable folder %s\n", resPath.c_str(),
                files.writablePath().c_str());

    // The servers first: the game reads their addresses from the folder searched before the pack.
    WXLogin* wechat = Singleton<WXLogin>::mSingleton;
    playOptions.appId = wechat->getAppId();
    play::PlayServers servers;
    std::string serverError;
    if (!servers.start(playOptions, HK_PLAY_OVERLAY, &serverError)) {
        std::fprintf(stderr, "thirteen: the stand-in servers did not start: %s\n",
                     serverError.c_str());
        return 1;
    }
    files.setSearchPaths({HK_PLAY_OVERLAY, resPath.string()});
    // WeChat login asks the open-API stand-in, with the secret made for this run.
    wechat->setApiHost(servers.openApiHost());
    wechat->setAppSecret(servers.appSecret());
    if (servers.servers() != nullptr) {
        localserver::LocalServers& local = *servers.servers();
        std::printf("thirteen: stand-in login server 127.0.0.1:%u, game servers",
                    local.loginPort());
        for (int i = 0; i < local.gameServerCount(); ++i)
            std::printf(" 127.0.0.1:%u", local.gamePort(i));
        std::printf(" (bots fill the tables)\n");
    } else {
        std::printf("thirteen: login server %s:%u\n", servers.loginHost().c_str(),
                    servers.loginPort());
    }
    std::printf("thirteen: stand-in update server %s, WeChat open API %s\n",
                servers.manifestUrl().c_str(), servers.openApiHost().c_str());

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    // Checked every frame: an interrupt or the end of the given time ends the director, the
    // same way out the back key's prompt takes.
    static int watchOwner;
    const hostkit::Micros start = hostkit::Clock::get().now();
    const hostkit::Micros limit =
        seconds >= 0 ? hostkit::secondsToMicros(seconds) : static_cast<hostkit::Micros>(-1);
    hostkit::Director::get().scheduler().scheduleEveryFrame(&watchOwner, "launcher", [=](float) {
        hostkit::Director& director = hostkit::Director::get();
        if (director.hasEnded())
            return;
        if (g_interrupted.load()) {
            std::printf("thirteen: interrupted, leaving\n");
            director.end();
        } else if (limit >= 0 && hostkit::Clock::get().now() - start >= limit) {
            std::printf("thirteen: %g s passed, leaving\n", seconds);
            director.end();
        }
    });

    // The activity exists before the program is loaded; without a VM every Java call answers its
    // default.
    std::string javaError;
    std::unique_ptr<hostkit::JniBackend> java = startJavaSide(HK_JAVA_CLASSES, {}, javaError);
    if (java == nullptr)
        std::printf("thirteen: no Java side (%s); Java calls answer their defaults\n",
                    javaError.c_str());

    // The player's eyes and hands, from the first frame on.
    play::ScreenReporter reporter(say);
    play::CommandReader reader(say);
    std::unique_ptr<play::ShotTaker> shotTaker;
    if (!shots.empty()) {
        shotTaker = std::make_unique<play::ShotTaker>(shots, say);
        reporter.setShownHandler(
            [&shotTaker](const std::vector<std::string>& what) { shotTaker->appeared(what); });
        std::printf("thirteen: pictures of every scene and dialog into %s\n", shots.c_str());
    }
    if (!script.empty() && !reader.addScript(script)) {
        std::fprintf(stderr, "thirteen: cannot read the script %s\n", script.c_str());
        return 2;
    }
    std::printf("thirteen: %s\n", play::CommandReader::usage());
    std::unique_ptr<StdinLines> input = std::make_unique<StdinLines>(reader);

    hk_application_init();
    if (java != nullptr && !launchJavaSide(link))
        std::printf("thirteen: the Java side did not take the launch\n");
    const int rc = hostkit::Application::runLoop();
    input.reset();
    if (rc != 0)
        std::printf("thirteen: start-up failed\n");
    hostkit::Application::destroyInstance();
    // HTTP requests and downloads still running are dropped; their worker is joined here.
    hostkit::Transfers::get().shutdown();
    hostkit::Director::get().scheduler().unscheduleAll(&watchOwner);
    java.reset();
    servers.stop();
    std::fflush(stdout);
    return rc;
}
