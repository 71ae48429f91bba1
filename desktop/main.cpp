// The desktop launcher: starts the Java VM with our Java side (the phone's activity), calls the
// application-init hook, then runs the launch and the frame loop on the real clock at 60 frames
// a second, printing the engine log and the platform message boxes as they happen. Ctrl-C takes
// the program's way out (the director ends).
//
//   thirteen [--seconds N] [--data DIR] [--res DIR] [--link TEXT]

#include "GameApplication.h"
#include "JavaSide.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/net/Transfers.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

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
    std::fprintf(stderr,
                 "usage: thirteen [--seconds N] [--data DIR] [--res DIR] [--link TEXT]\n"
                 "  --seconds N  end after N seconds, 0 to 1e9 (default: run until Ctrl-C)\n"
                 "  --data DIR   writable folder, kept between runs (default: %s)\n"
                 "  --res DIR    the built sample pack (default: %s)\n"
                 "  --link TEXT  the invitation link the activity was opened with\n",
                 HK_PLAY_DATA, HK_RES_DIR);
}

} // namespace

// About 31 years: far beyond any run, far below the microsecond range.
constexpr double kMaxSeconds = 1e9;

int main(int argc, char** argv) {
    double seconds = -1;
    std::string data = HK_PLAY_DATA;
    std::string res = HK_RES_DIR;
    std::string link;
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
        std::printf("[message box%s%s] %s\n", box.title.empty() ? "" : ": ", box.title.c_str(),
                    box.text.c_str());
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

    hk_application_init();
    if (java != nullptr && !launchJavaSide(link))
        std::printf("thirteen: the Java side did not take the launch\n");
    const int rc = hostkit::Application::runLoop();
    if (rc != 0)
        std::printf("thirteen: start-up failed\n");
    hostkit::Application::destroyInstance();
    // HTTP requests and downloads still running are dropped; their worker is joined here.
    hostkit::Transfers::get().shutdown();
    hostkit::Director::get().scheduler().unscheduleAll(&watchOwner);
    java.reset();
    std::fflush(stdout);
    return rc;
}
