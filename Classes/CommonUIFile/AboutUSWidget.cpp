/*
 * Builds a dialog from a layout file, puts itself over the running scene and leaves when its
 * button is released. init does the building through loadUI, so the dialog can already be on
 * screen when init returns. A missing layout or button raises the internal fault notice and makes
 * init fail before anything is attached to the scene.
 */
#include "CommonUIFile/AboutUSWidget.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

AboutUSWidget::AboutUSWidget() = default;

AboutUSWidget::~AboutUSWidget() = default;

bool AboutUSWidget::init() {
    if (!VX::VXLayer::init())
        return false;
    return loadUI();
}

bool AboutUSWidget::loadUI() {
    hostkit::Node* root = hostkit::LayoutLoader::load("Login04.csb");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    hostkit::Node* base = root->findByName("base");
    hostkit::Node* sprite = base ? base->findByName("UI") : nullptr;
    hostkit::Button* ok =
        sprite ? dynamic_cast<hostkit::Button*>(sprite->findByName("queding")) : nullptr;
    if (!ok) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    ok->setPressedZoom(true);
    ok->setPressedZoomFactor(0.9f);
    ok->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { onClose(sender, phase); });
    // An opener that adds the dialog itself keeps its place: a node has one parent.
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    if (!parent() && scene)
        scene->add(this, kTopZ);
    CommonAudio::playWindowSound();
    return true;
}

void AboutUSWidget::onClose(hostkit::Ref*, hostkit::TouchPhase phase) {
    // Other touch phases arrive here too. closed_ keeps a second release from playing the sound
    // and removing the node again.
    if (phase != hostkit::TouchPhase::Ended || closed_)
        return;
    closed_ = true;
    CommonAudio::playClickTrueEffect();
    removeFromParent();
}
