/*
 * Builds a three-tab help dialog from a layout and switches its pages. loadUI finds the buttons
 * and gives up when a needed node is missing, so the touch handlers it installs can use the stored
 * pointers without checks. Each tab handler waits for the end of a touch and goes through
 * selectTab, which updates all three tabs together.
 */
#include "CommonUIFile/GameHelp.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

GameHelp::GameHelp() = default;

GameHelp::~GameHelp() = default;

bool GameHelp::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI();
}

bool GameHelp::loadUI() {
    hostkit::Node* root = hostkit::LayoutLoader::load("Home08.csb");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    hostkit::Node* base = root->findByName("base");
    hostkit::Node* frame = base ? base->findByName("zhifu") : nullptr;
    hostkit::Button* closeButton = nullptr;
    if (frame) {
        closeButton = dynamic_cast<hostkit::Button*>(frame->findByName("guanbi"));
        play_ = dynamic_cast<hostkit::Button*>(frame->findByName("wanfa01"));
        card_ = dynamic_cast<hostkit::Button*>(frame->findByName("paixing01"));
        operate_ = dynamic_cast<hostkit::Button*>(frame->findByName("caozuo01"));
    }
    // The page children are checked here because setUIImageVisible passes over a missing child in
    // silence; without this test, a layout lacking one would show up only as a tab with no page.
    if (!closeButton || !play_ || !card_ || !operate_ || !play_->childByName("wanfa02") ||
        !card_->childByName("paixing02") || !operate_->childByName("cuozuo02")) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    closeButton->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { onClose(sender, phase); });
    play_->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { playButtonCall(sender, phase); });
    card_->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { cardButtonCall(sender, phase); });
    operate_->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
        operateButtonCall(sender, phase);
    });

    // The dialog opens on the card page. All three buttons stay enabled until the first selectTab
    // call disables one.
    setUIImageVisible(play_, "wanfa02", false);
    setUIImageVisible(operate_, "cuozuo02", false);
    setUIImageVisible(card_, "paixing02", true);
    for (hostkit::Button* tab : {play_, card_, operate_})
        tab->setEnabled(true);
    CommonAudio::playWindowSound();
    return true;
}

void GameHelp::selectTab(hostkit::Button* tab) {
    CommonAudio::playFirstClickEffect();
    // Every tab is set on every call, so no earlier selection has to be remembered. With tab equal
    // to card_, card_ is disabled and shows its page, while the other two are enabled and hide
    // theirs.
    play_->setEnabled(tab != play_);
    card_->setEnabled(tab != card_);
    operate_->setEnabled(tab != operate_);
    setUIImageVisible(play_, "wanfa02", tab == play_);
    setUIImageVisible(card_, "paixing02", tab == card_);
    setUIImageVisible(operate_, "cuozuo02", tab == operate_);
}

void GameHelp::playButtonCall(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase == hostkit::TouchPhase::Ended)
        selectTab(play_);
}

void GameHelp::cardButtonCall(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase == hostkit::TouchPhase::Ended)
        selectTab(card_);
}

void GameHelp::operateButtonCall(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase == hostkit::TouchPhase::Ended)
        selectTab(operate_);
}

void GameHelp::onClose(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || closed_)
        return;
    // Set before the removal so that a further touch end cannot play the sound or remove the
    // dialog again.
    closed_ = true;
    CommonAudio::playFirstClickEffect();
    // Keep this last: leaving the parent may release the dialog, so no member should be used after
    // it.
    removeFromParent();
}

void GameHelp::setUIImageVisible(hostkit::Node* button, const std::string& name, bool visible) {
    if (hostkit::Node* child = button ? button->childByName(name) : nullptr)
        child->setVisible(visible);
}

void GameHelp::setUIImageVisibleGo(hostkit::Node* image, const std::string& name, bool visible) {
    if (hostkit::Node* child = image ? image->childByName(name) : nullptr)
        child->setVisible(visible);
}

void GameHelp::setCardPageViewVisible(bool visible) {
    setUIImageVisible(card_, "paixing02", visible);
}
