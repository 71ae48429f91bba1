/*
 * Plays the two-step scale animations, each passing through 1.1 times full size, that open and
 * close a dialog panel.
 */
#include "CommonUIFile/DialogClose.h"

#include "hostkit/scene/Action.h"
#include "hostkit/scene/Node.h"

bool DialogClose::shrink(hostkit::Node* panel) {
    if (panel == nullptr)
        return false;
    // Both steps together take 0.2 s, so the panel has vanished before the 0.25 s of kDelay run
    // out.
    panel->run(hostkit::sequence({hostkit::scaleTo(0.1, 1.1f), hostkit::scaleTo(0.1, 0.0001f)}));
    return true;
}

void DialogClose::open(hostkit::Node* panel) {
    if (panel == nullptr)
        return;
    panel->setScale(0.5f);
    panel->run(hostkit::sequence({hostkit::scaleTo(0.15, 1.1f), hostkit::scaleTo(0.1, 1.0f)}));
}
