/*
 * Shows a message box with one or two buttons over the running scene and passes the press to
 * callbacks. The factory sets twoButtons_ before the plain init, which loads the layout, checks
 * its parts and wires the buttons; texts can be set only once that has succeeded. The init with a
 * type then stores the texts and attaches the box. A press first starts the closing animation and
 * then runs the callbacks, and pressed_ lets only one press through.
 */
#include "CommonUIFile/GamePromptLayer.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <algorithm>

namespace {

// The base panel's full scale: the window over the design size, the smaller way.
float fullScale() {
    hostkit::Director& director = hostkit::Director::get();
    hostkit::Size window = director.view().frameSize;
    hostkit::Size design = director.designResolution();
    // A size of zero or less would make the ratio useless or divide by zero, so the scale falls
    // back to 1.
    if (window.width <= 0 || window.height <= 0 || design.width <= 0 || design.height <= 0)
        return 1.0f;
    // A 1440 by 720 window over a 960 by 640 design gives 1.5 and 1.125; taking 1.125 keeps the
    // panel inside both ways.
    return std::min(window.width / design.width, window.height / design.height);
}

} // namespace

GamePromptLayer* GamePromptLayer::make(bool twoButtons) {
    GamePromptLayer* prompt = new GamePromptLayer();
    // Must precede init, which chooses the visible buttons from it.
    prompt->twoButtons_ = twoButtons;
    if (!prompt->init()) {
        // The prompt is not yet autoreleased here, so a failed one has to be deleted by hand.
        delete prompt;
        return nullptr;
    }
    prompt->autorelease();
    return prompt;
}

GamePromptLayer* GamePromptLayer::createWithOne() {
    return make(false);
}

GamePromptLayer* GamePromptLayer::createWithTwo() {
    return make(true);
}

GamePromptLayer::GamePromptLayer() : rect_(0, 0, 0, 0) {}

GamePromptLayer::~GamePromptLayer() = default;

bool GamePromptLayer::init() {
    if (!VX::VXLayer::init())
        return false;

    hostkit::TouchListener swallow;
    swallow.swallows = true;
    swallow.onBegan = [this](const hostkit::Touch& touch) {
        // The touch is moved into the layer's own coordinates, so the test holds wherever the
        // layer stands. Only touches inside its area are claimed.
        hostkit::Point at = toNodeSpace(touch.location);
        hostkit::Size size = contentSize();
        return hostkit::Rect(0, 0, size.width, size.height).contains(at);
    };
    hostkit::Director::get().events().addTouchListener(this, std::move(swallow));

    hostkit::Node* root = hostkit::LayoutLoader::load("Home05.csb");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root, 2, 3);

    base_ = root->findByName("base");
    hostkit::Node* panel = base_ ? base_->findByName("tongyong") : nullptr;
    title_ = panel ? dynamic_cast<hostkit::Text*>(panel->childByTag(1)) : nullptr;
    content_ = panel ? dynamic_cast<hostkit::Text*>(panel->childByTag(2)) : nullptr;
    if (base_) {
        button2_ = dynamic_cast<hostkit::Button*>(base_->findByName("Button_2"));
        button3_ = dynamic_cast<hostkit::Button*>(base_->findByName("Button_3"));
        button1_ = dynamic_cast<hostkit::Button*>(base_->findByName("Button_1"));
    }
    // The texts can be found only through base_ and panel, so this test also proves those two,
    // which are used unchecked below.
    if (!title_ || !content_ || !button1_ || !button2_ || !button3_) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }

    hostkit::Size window = hostkit::Director::get().visibleSize();
    base_->setAnchor(hostkit::Point(0.5f, 0.5f));
    base_->setPosition(window.width / 2, window.height / 2);

    hostkit::Size panelSize = panel->contentSize();
    // A panel of 600 by 400 gives a text area of 540 by 320, placed at x 300.
    content_->setContentSize(hostkit::Size(panelSize.width * 0.9f, panelSize.height * 0.8f));
    content_->setPositionX(panelSize.width / 2);

    for (hostkit::Button* button : {button2_, button3_, button1_}) {
        button->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
            menuEventCallBack(sender, phase);
        });
    }
    // One button means button3_ alone; two means button2_ to confirm and button1_ to cancel.
    button3_->setVisible(!twoButtons_);
    button2_->setVisible(twoButtons_);
    button1_->setVisible(twoButtons_);

    base_->setScale(0.3f);
    base_->run(hostkit::scaleTo(0.1, fullScale()));
    CommonAudio::playWindowSound();
    return true;
}

void GamePromptLayer::init(int type, const std::string& content, const std::string& title) {
    type_ = type;
    contentText_ = content;
    titleText_ = title;
    show();
}

void GamePromptLayer::show() {
    showPrompt(contentText_);
    // An empty title leaves the one already on the node.
    if (!titleText_.empty())
        title_->setText(titleText_);
}

void GamePromptLayer::showPrompt(const std::string& content) {
    // With no running scene the prompt is not attached and its text stays as it was.
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    if (!scene)
        return;
    // A prompt that already has a parent is not added again; a repeated call just changes its
    // text.
    if (!parent())
        scene->add(this, kPromptTag, kPromptTag);
    setPrompt(content);
}

void GamePromptLayer::showPromptWithoutAdd(const std::string& content) {
    setPrompt(content);
}

void GamePromptLayer::setPrompt(const std::string& content) {
    content_->setText(content);
}

void GamePromptLayer::setPrompt(const std::string& content, const std::string& fontName,
                                int fontSize) {
    content_->setFont(fontName);
    content_->setFontSize(static_cast<float>(fontSize));
    content_->setText(content);
}

void GamePromptLayer::setButtonTitle(const std::string& title) {
    // Both confirming buttons get the title, so the caller need not know which kind of prompt this
    // is.
    button2_->setTitle(title);
    button3_->setTitle(title);
}

void GamePromptLayer::changeButton(bool enabled) {
    button2_->setPictures("home/retry1.png", "home/retry2.png", "home/retry3.png");
    button2_->setEnabled(enabled);
}

void GamePromptLayer::closePrompt() {
    // Give the tag up at once, so a lookup by tag finds a prompt opened meanwhile, not this one.
    if (tag() == kPromptTag)
        setTag(-1);
    // The shrink and the delay both last 0.1 s, so the layer stays until the animation has run.
    base_->run(hostkit::scaleTo(0.1, 0.3f));
    run(hostkit::sequence({hostkit::delayFor(0.1), hostkit::removeSelf()}));
}

void GamePromptLayer::menuEventCallBack(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || pressed_)
        return;
    // Set before anything else, because the buttons remain on screen during the closing 0.1 s.
    pressed_ = true;
    // Copies: a callback may replace the callbacks or let go of the prompt.
    hostkit::RefPtr<GamePromptLayer> keep(this);
    // Any sender other than button1_ counts as a confirmation. When both callbacks of a side are
    // set, both run: the plain one first, then the one given type_.
    std::function<void()> first = sender == button1_ ? cancel_ : confirm_;
    std::function<void(int)> second = sender == button1_ ? no_ : yes_;
    if (sender == button1_)
        CommonAudio::playClickCancelEffect();
    else
        CommonAudio::playClickTrueEffect();
    // Closing comes before the callbacks so that the tag is already free if one of them opens
    // another prompt.
    closePrompt();
    if (first)
        first();
    if (second)
        second(type_);
}

void GamePromptLayer::ExitEventCallBack(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || pressed_)
        return;
    pressed_ = true;
    // Closes without running a callback, and uses the same pressed_ guard as the buttons.
    closePrompt();
}
