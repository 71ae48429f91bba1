#pragma once
// The lobby dialogs' way out: the panel swells, shrinks to nothing, and the dialog leaves its
// parent 0.25 s later.

namespace hostkit {
class Node;
}

class DialogClose {
public:
    static constexpr double kDelay = 0.25;
    static constexpr const char* kTimer = "updateForClose";

    // The shrink on the panel (when there is one). False when there is none.
    static bool shrink(hostkit::Node* panel);
    // The opening: from half size past full size to full size.
    static void open(hostkit::Node* panel);
};
