/*
 * Feeds queued text commands to the running scene as player input, one command a frame. Lines
 * enter a queue under a mutex from addLine or addScript; the scheduler calls frame(), which pops
 * the next line that is neither blank nor a "#" comment and hands it to run(). A wait or wait-for
 * only records a deadline and perhaps a widget name, and later frames leave the queue alone until
 * that wait is over. The queue is the only state shared between threads; the wait fields, the
 * command count and the quit flag belong to the main thread.
 */
#include "CommandReader.h"

#include "SceneWalk.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Texts.h"
#include "hostkit/ui/Widget.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace play {

namespace {

// A day: longer waits are surely a typing slip.
constexpr double kMaxWaitSeconds = 86400;

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    // Text of blanks only has no first character to keep; past this check the search from the end
    // must find one, so the length below cannot wrap.
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The first word and the rest of the line after the blanks that follow it.
void splitWord(const std::string& line, std::string& word, std::string& rest) {
    const size_t blank = line.find_first_of(" \t");
    // Without a blank the position is npos, so the whole line becomes the word and the rest is
    // empty. "type Name  Ann B" gives "type" and "Name  Ann B"; blanks inside the rest stay.
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? "" : trim(line.substr(blank));
}

} // namespace

CommandReader::CommandReader(Output output) : output_(std::move(output)) {
    hostkit::Director::get().scheduler().scheduleEveryFrame(this, "commands",
                                                            [this](float) { frame(); });
}

CommandReader::~CommandReader() {
    // The scheduled lambda holds a bare this, so it must be gone before the object is.
    hostkit::Director::get().scheduler().unscheduleAll(this);
}

const char* CommandReader::usage() {
    return "commands: tap NAME[#N] | back | type NAME[#N] TEXT | wait SECONDS | "
           "wait-for NAME[#N] SECONDS | tree | shot FILE | quit";
}

void CommandReader::print(const std::string& line) const {
    if (output_)
        output_(line);
}

void CommandReader::addLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
}

// The file is read in full before the lock is taken, so another thread's addLine does not wait on
// the disk, and the script's lines stay together in the queue.
bool CommandReader::addScript(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    std::deque<std::string> script;
    while (std::getline(in, line))
        script.push_back(line);
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.insert(lines_.end(), script.begin(), script.end());
    return true;
}

// Blank and "#" lines still queued count as work until a frame skips them.
bool CommandReader::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.empty() && !waiting_;
}

bool CommandReader::waitForOver() {
    // The widget is looked up anew at each check, because the scene may have changed since the
    // last frame. It is checked before the clock, so a widget that shows up just at the deadline
    // still counts as found.
    const hostkit::Widget* widget = findVisible(hostkit::Director::get().runningScene(), waitFor_);
    if (widget != nullptr && widget->isEnabled())
        return true;
    if (hostkit::Clock::get().now() < waitUntil_)
        return false;
    std::ostringstream said;
    said << "wait-for: " << waitFor_ << " not shown or not enabled after " << waitForSeconds_
         << " s";
    print(said.str());
    return true;
}

void CommandReader::frame() {
    if (waiting_) {
        // An empty name means a plain wait, which only the clock ends; otherwise waitForOver()
        // decides. Once the wait is over the code falls through, so the next command runs in this
        // same frame.
        if (waitFor_.empty() ? hostkit::Clock::get().now() < waitUntil_ : !waitForOver())
            return;
        waiting_ = false;
        waitFor_.clear();
    }
    // Skipped lines cost no frame; the first command ends the turn.
    for (;;) {
        std::string line;
        {
            // The lock covers only the pop. The mutex is not recursive, so holding it through
            // run() would deadlock if the output function called addLine() or idle().
            std::lock_guard<std::mutex> lock(mutex_);
            if (lines_.empty())
                return;
            line = trim(lines_.front());
            lines_.pop_front();
        }
        if (line.empty() || line[0] == '#')
            continue;
        run(line);
        return;
    }
}

// Does not look at a wait in progress: a command given directly runs at once, and a wait given
// this way replaces the current one.
void CommandReader::run(const std::string& input) {
    const std::string line = trim(input);
    if (line.empty() || line[0] == '#')
        return;
    // Counts lines that turn out not to be understood as well.
    ++commandsRun_;
    print("> " + line);
    std::string command;
    std::string rest;
    splitWord(line, command, rest);
    hostkit::Director& director = hostkit::Director::get();
    // A name with a blank in it fails this test and ends in the "not understood" branch, as does
    // "back" with anything after it.
    if (command == "tap" && !rest.empty() && rest.find_first_of(" \t") == std::string::npos) {
        tap(rest);
    } else if (command == "back" && rest.empty()) {
        director.events().keyPressed(hostkit::kKeyBack);
        director.events().keyReleased(hostkit::kKeyBack);
    } else if (command == "type" && !rest.empty()) {
        std::string target;
        std::string text;
        // "type NAME" alone leaves the text empty, which clears the field.
        splitWord(rest, target, text);
        type(target, text);
    } else if ((command == "wait" || command == "wait-for") && !rest.empty()) {
        std::string target;
        std::string number = rest;
        // For a plain wait the target stays empty, which is how frame() tells the two apart.
        // "wait-for Ok#2 5" gives target "Ok#2" and number "5".
        if (command == "wait-for")
            splitWord(rest, target, number);
        char* end = nullptr;
        const double seconds = std::strtod(number.c_str(), &end);
        // Catches no number at all ("wait-for NAME"), trailing text ("5s") and values out of
        // range. NaN needs the isfinite test, since it compares false against both limits.
        if (end == number.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
            seconds > kMaxWaitSeconds) {
            print(command + ": not a number of seconds from 0 to 86400: " + number);
            return;
        }
        // An absolute time on the game's clock, so "wait 0" is over at the next frame.
        waitUntil_ = hostkit::Clock::get().now() + hostkit::secondsToMicros(seconds);
        waiting_ = true;
        waitFor_ = target;
        waitForSeconds_ = seconds;
    } else if (command == "tree" && rest.empty()) {
        tree();
    } else if (command == "shot" && !rest.empty()) {
        shot(rest);
    } else if (command == "quit" && rest.empty()) {
        quit_ = true;
        director.end();
    } else {
        print(std::string("not understood: ") + line + " (" + usage() + ")");
    }
}

void CommandReader::tap(const std::string& target) {
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    hostkit::Widget* widget = findVisible(scene, target);
    if (widget == nullptr) {
        print("tap: no visible widget " + target + " (\"tree\" lists them)");
        return;
    }
    // Half the content size is the middle in the widget's own coordinates; a 200 x 80 widget is
    // touched at (100, 40), then converted to world space for the dispatcher.
    const hostkit::Point centre = widget->toWorldSpace(
        hostkit::Point(widget->contentSize().width / 2, widget->contentSize().height / 2));
    // A finger lands on whatever is on top; say so when that is not the widget named.
    hostkit::RefPtr<hostkit::Widget> keep(widget);
    // The reference held above keeps the widget alive for the isPressed() check even if a touch
    // handler removes it from the scene.
    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    events.touchBegan(centre);
    if (!widget->isPressed())
        print("tap: " + target + " did not take the touch (covered, disabled or not touchable)");
    // Sent even when the widget did not take the touch, so that no touch is left open for the next
    // tap.
    events.touchEnded(centre);
}

void CommandReader::type(const std::string& target, const std::string& text) {
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    // The cast gives null both for a missing widget and for one that is no text field, so both get
    // the same message.
    auto* field = dynamic_cast<hostkit::TextField*>(findVisible(scene, target));
    if (field == nullptr) {
        print("type: no visible text field " + target + " (\"tree\" lists them)");
        return;
    }
    field->setText(text);
}

void CommandReader::shot(const std::string& file) {
    // The player's own file, so against the working folder, not the game's writable one.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(file, ec).string();
    if (ec) {
        print("shot: not a file name: " + file);
        return;
    }
    if (hostkit::saveScreenshot(path))
        print("shot: " + path);
    else
        print("shot: " + file + " not saved (see the log line above)");
}

void CommandReader::tree() {
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    if (scene == nullptr) {
        print("tree: no scene runs");
        return;
    }
    print("scene " + kindOf(scene));
    for (const VisibleWidget& entry : visibleWidgets(scene)) {
        std::ostringstream line;
        // Depth 0 is indented by 2 blanks and depth 3 by 8, which sets widgets off from the scene
        // line.
        line << std::string(static_cast<size_t>(2 + 2 * entry.depth), ' ')
             << (entry.name.empty() ? "-" : entry.name);
        // The number is shown from the second widget of a name on, so the printed name can be
        // given to tap or type as it stands.
        if (entry.index > 1 && !entry.name.empty())
            line << '#' << entry.index;
        line << "  " << entry.kind;
        if (!entry.text.empty())
            line << "  \"" << entry.text << '"';
        print(line.str());
    }
}

} // namespace play
