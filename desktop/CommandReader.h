#pragma once
// The player's hands for the headless game: commands, one a line, run on the main thread at
// the frames, one command a frame, as a player would act on the running scene.
//
//   tap NAME          the visible widget of that name (tap NAME#N for the N-th, from 1)
//   back              the back key
//   type NAME TEXT    TEXT into the visible text field of that name (NAME#N as for tap)
//   wait SECONDS      no command for that long on the game's clock
//   wait-for NAME SECONDS  no command until the widget NAME (NAME#N) is visible and enabled, at
//                     most that long on the game's clock; then it says so and the next follows
//   tree              the running scene's visible widgets, one a line: name, kind, text
//   shot FILE         the running scene as drawn, a PNG at FILE (relative to the working folder)
//   quit              ends the game (the director ends)
//
// Empty lines and lines starting with "#" are skipped. Every command is echoed as "> command"
// before it runs; what goes wrong (no such widget, a bad number) is reported and the next
// command follows. Lines may be added from any thread (the launcher's standard input reader);
// everything else runs on the main thread.

#include "hostkit/base/Clock.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace play {

class CommandReader {
public:
    using Output = std::function<void(const std::string& line)>;

    // Runs at every frame from now on; output gets every line the reader prints.
    explicit CommandReader(Output output);
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

    // Any thread.
    void addLine(const std::string& line);
    // The lines of a script file; false (and nothing added) when it cannot be read.
    bool addScript(const std::string& path);

    // One frame's turn: runs the next command unless a wait holds. The reader's own schedule
    // calls it; public for a caller that drives frames itself.
    void frame();
    // Runs one command line now, whatever is queued.
    void run(const std::string& line);

    // No command queued and no wait running.
    bool idle() const;
    // Commands run so far.
    size_t commandsRun() const { return commandsRun_; }
    bool quitRequested() const { return quit_; }

    static const char* usage();

private:
    void print(const std::string& line) const;
    void tap(const std::string& target);
    void type(const std::string& target, const std::string& text);
    void tree();
    void shot(const std::string& file);
    // Whether the wait-for in progress is over: its widget shows enabled, or its time ran out
    // (said).
    bool waitForOver();

    Output output_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_; // guarded by mutex_
    hostkit::Micros waitUntil_ = 0;
    bool waiting_ = false;
    std::string waitFor_; // the widget a wait-for waits for; "" when none
    double waitForSeconds_ = 0;
    size_t commandsRun_ = 0;
    bool quit_ = false;
};

} // namespace play
