/*
 * Shows a layout as a panel that removes itself when its close button is released.
 */
#include "Scene/cAgreement.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

bool cAgreement::init() {
    if (!VX::VXLayer::init())
        return false;
    hostkit::Node* root = hostkit::LayoutLoader::load("Login03.csb");
    hostkit::Node* layout = root ? root->childByTag(5) : nullptr;
    hostkit::Node* sprite = layout ? layout->childByTag(1) : nullptr;
    auto* close = sprite ? dynamic_cast<hostkit::Button*>(sprite->childByTag(1)) : nullptr;
    // Tested before anything is attached, since a panel without this button would give the user no
    // way to close it.
    if (!close) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    close->setPressedZoom(true);
    close->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { CloseEvent(sender, phase); });
    return true;
}

void cAgreement::CloseEvent(hostkit::Ref*, hostkit::TouchPhase phase) {
    // The handler receives the other touch phases too; acting on them would close the panel too
    // early.
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playClickTrueEffect();
    removeFromParent();
}
