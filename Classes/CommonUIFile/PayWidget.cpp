/*
 * Builds a dialog from a layout and hangs it on the running scene from within its own init. init
 * hands over to loadUI, which checks the widgets it needs, wires two ways of closing and attaches
 * the layer last. Both ways end in removeFromParent, but only the close button goes through
 * onClose with its click sound.
 */
#include "CommonUIFile/PayWidget.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

namespace {

const char* const kLayout = "Home06.csb";

} // namespace

PayWidget::PayWidget() = default;

PayWidget::~PayWidget() = default;

bool PayWidget::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI();
}

bool PayWidget::loadUI() {
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    auto* base = root ? dynamic_cast<hostkit::Widget*>(root->childByName("base")) : nullptr;
    hostkit::Node* methods = base ? base->childByName("zhifu") : nullptr;
    // One check covers three lookups, as a null root or base carries through to methods. Nothing
    // has been added to the layer yet.
    if (methods == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    // Touching beside the choices closes the dialog.
    base->setTouchEnabled(true);
    base->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
        if (phase == hostkit::TouchPhase::Ended)
            removeFromParent();
    });
    if (hostkit::Node* alipay = methods->childByName("zhifubao"))
        alipay->setVisible(false);
    if (auto* close = dynamic_cast<hostkit::Button*>(methods->childByName("guanbi"))) {
        close->setPressedZoom(true);
        close->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
            if (phase == hostkit::TouchPhase::Ended)
                onClose();
        });
    }
    CommonAudio::playWindowSound();
    // Without a running scene the method still returns true and the layer stays unattached.
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        running->add(this, kZOrder);
    return true;
}

void PayWidget::onClose() {
    CommonAudio::playFirstClickEffect();
    removeFromParent();
}
