// thirteen-server: the stand-in login server and game servers on 127.0.0.1, until Ctrl-C.
#include "localserver/LocalServers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: thirteen-server [--login-port N] [--game-servers N] [--game-port N]...\n"
                 "                       [--seed N] [--bots] [--bot-delay-ms N]\n"
                 "  Ports default to 0 (the system picks); each --game-port sets the next game\n"
                 "  server's port. --bots fills every new room with bots.\n");
}

// Accepts text only if all of it is a number within min and max: "" fails because nothing was
// read, "80x" because something is left over. errno is cleared first since strtol sets it on
// overflow but does not reset it. out is written even when the result is false.
bool number(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out >= min && out <= max;
}

} // namespace

// Exits with 2 for bad arguments, 1 when the servers do not start, and 0 after a signal has
// stopped them.
int main(int argc, char** argv) {
    localserver::ServerOptions options;
    options.botDelay = hostkit::kMicrosPerSecond; // bots that act at human speed
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long value = 0;
        // Tested before each argv[++i], so an option at the end of the line never reads past the
        // arguments. The step to the value happens only once the name has matched; a bad value
        // then matches no later branch and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--bots") {
            options.autoBots = true;
        } else if (arg == "--login-port" && hasValue && number(argv[++i], 0, 65535, value)) {
            options.loginPort = static_cast<uint16_t>(value);
        } else if (arg == "--game-port" && hasValue && number(argv[++i], 0, 65535, value)) {
            options.gamePorts.push_back(static_cast<uint16_t>(value));
        } else if (arg == "--game-servers" && hasValue && number(argv[++i], 1, 10, value)) {
            options.gameServers = static_cast<int>(value);
        } else if (arg == "--seed" && hasValue && number(argv[++i], 0, 0xFFFFFFFFL, value)) {
            options.seed = static_cast<uint32_t>(value);
        } else if (arg == "--bot-delay-ms" && hasValue && number(argv[++i], 0, 600000, value)) {
            // Milliseconds to microseconds: 250 becomes 250000.
            options.botDelay = value * 1000;
        } else {
            usage();
            return 2;
        }
    }
    // Each named port needs a server, so the ports can raise the count but not lower it: three
    // --game-port options with --game-servers 2 start three servers.
    if (options.gamePorts.size() > static_cast<size_t>(options.gameServers))
        options.gameServers = static_cast<int>(options.gamePorts.size());

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before any thread starts, so every thread inherits the mask and sigwait gets them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    localserver::LocalServers servers(options);
    std::string error;
    if (!servers.start(&error)) {
        std::fprintf(stderr, "thirteen-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("login server 127.0.0.1:%u\n", servers.loginPort());
    for (int i = 0; i < servers.gameServerCount(); ++i)
        std::printf("game server %d 127.0.0.1:%u (rooms %s, %s, %s)\n", i, servers.gamePort(i),
                    localserver::LocalServers::roomPrefix(i, 2).c_str(),
                    localserver::LocalServers::roomPrefix(i, 3).c_str(),
                    localserver::LocalServers::roomPrefix(i, 4).c_str());
    // Output to a pipe is normally buffered in full, so without the flush a program reading the
    // ports could wait until this one exits.
    std::fflush(stdout);
    int signal = 0;
    // Takes the blocked signal as an ordinary call, so stop() runs in normal code and not in a
    // signal handler. A Ctrl-C during startup stays pending and is picked up here.
    sigwait(&signals, &signal);
    servers.stop();
    return 0;
}
