#pragma once
// Tells the person at the headless game what a player would see happen: every scene switch,
// prompt, toast and message box, one line each, at the frame it appears.
//
//   [scene] LoginScene
//   [prompt] Quit the game? (Button_2 yes, Button_1 no)
//   [toast] Please enter a six-digit room number.
//   [message box] The room has been dissolved. (Button_3 OK)
//   [screen] CardUI               (any other layer opened over the scene, by its class)
//
// The platform's own message box is the launcher's to print (it can come before any frame).
// Main thread; it looks at the running scene once a frame from its own schedule.
//
// A shown handler also hears, once a frame, what appeared in it: the scene's class at a switch,
// the class of each dialog layer that opened (prompts included, toasts not) and "XMessagebox"
// for the message box. The launcher's --shots takes its pictures from it.

#include "hostkit/scene/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace hostkit {
class Node;
class Scene;
} // namespace hostkit

namespace play {

class ScreenReporter {
public:
    using Output = std::function<void(const std::string& line)>;
    using Shown = std::function<void(const std::vector<std::string>& appeared)>;

    explicit ScreenReporter(Output output);
    ~ScreenReporter();
    ScreenReporter(const ScreenReporter&) = delete;
    ScreenReporter& operator=(const ScreenReporter&) = delete;

    // One look at the running scene; the reporter's schedule calls it every frame.
    void frame();
    void setShownHandler(Shown handler) { shownHandler_ = std::move(handler); }

private:
    void print(const std::string& line) const;
    void lookAt(hostkit::Node* node, std::vector<hostkit::RefPtr<hostkit::Node>>& shown);
    bool wasShown(const hostkit::Node* node) const;
    // The dialog layers open now; the new ones are added to `appeared`.
    void lookForDialogs(hostkit::Node* node, std::vector<hostkit::RefPtr<hostkit::Node>>& open,
                        std::vector<std::string>* appeared) const;

    Output output_;
    // Held until the next look, so a node that went cannot come back at the same address
    // and pass for one already told.
    hostkit::RefPtr<hostkit::Scene> scene_;
    std::vector<hostkit::RefPtr<hostkit::Node>> shown_;
    bool boxOpen_ = false;
    std::string boxText_;
    Shown shownHandler_;
    std::vector<hostkit::RefPtr<hostkit::Node>> dialogs_;
};

} // namespace play
