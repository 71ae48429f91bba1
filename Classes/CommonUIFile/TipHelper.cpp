/*
 * Shows short messages that remove themselves, in three looks: a layout-based toast, bare text,
 * and text on a dark panel. The TipHelper methods create the toast, name it and add it to the
 * given parent; the name lets the next call find the one still showing. Toasts run their own
 * timing from then on, so the caller keeps no pointer. CCommonTips and TipLayout build their
 * content only on entering the scene, TipText already in init.
 */
#include "CommonUIFile/TipHelper.h"

#include "GUI/InternalFault.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/LayoutLoader.h"

namespace {

const char* const kTipFont = "fnt/1000.TTF";
const float kTipFontSize = 27;
const int kTipZ = 1000;

// Show, hold 3 s, shrink away; the same node removes itself 4 s after it starts.
hostkit::Action* showThenGo() {
    // The look lasts 0.2 + 3 + 0.1 + 0.01 = 3.31 s and runs side by side with the 4 s life, so the
    // removal comes after the toast has faded. A longer hold needs a longer life too.
    hostkit::Action* look =
        hostkit::sequence({hostkit::scaleTo(0.2, 1.0f), hostkit::delayFor(3),
                           hostkit::scaleTo(0.1, 0.01f), hostkit::fadeOut(0.01)});
    hostkit::Action* life = hostkit::sequence({hostkit::delayFor(4), hostkit::removeSelf()});
    return hostkit::spawn({look, life});
}

// The create idiom for a toast whose init needs its text already there.
template <class Tip>
Tip* createWithText(std::string text) {
    Tip* tip = new Tip(std::move(text));
    // A failed tip is deleted by hand, as it has not been given to the autorelease pool yet. A tip
    // that comes back has to be added to a parent to stay alive.
    if (!tip->init()) {
        delete tip;
        return nullptr;
    }
    tip->autorelease();
    return tip;
}

// Half the node's own size, for placing a child in it: a parent of 960 by 640 gives (480, 320).
hostkit::Point centreOf(const hostkit::Node* node) {
    hostkit::Size size = node->contentSize();
    return hostkit::Point(size.width / 2, size.height / 2);
}

} // namespace

TipHelper::TipHelper() : Singleton<TipHelper>(this) {}

TipHelper::~TipHelper() = default;

void TipHelper::PopTip(std::string text, hostkit::Node* parent) {
    if (!parent)
        return;
    // The old toast goes first, so a new message replaces it and the name stays unique under this
    // parent.
    parent->removeByName("Tag_commontip", true);
    CCommonTips* tip = CCommonTips::CreateWithTips(std::move(text));
    if (!tip)
        return;
    tip->setName("Tag_commontip");
    parent->add(tip, kTipZ);
}

void TipHelper::PopTipText(std::string text, hostkit::Node* parent) {
    if (!parent)
        return;
    parent->removeByName("Tag_TipText", true);
    TipText* tip = TipText::CreateWithTips(std::move(text));
    if (!tip)
        return;
    tip->setName("Tag_TipText");
    tip->setPosition(centreOf(parent));
    parent->add(tip, kTipZ);
}

void TipHelper::PopTipLayout(std::string text, hostkit::Node* parent) {
    // Unlike the other two, a toast still showing wins here and the new text is dropped.
    if (!parent || parent->childByName("Tag_TipLayout"))
        return;
    TipLayout* tip = TipLayout::CreateWithTips(std::move(text));
    if (!tip)
        return;
    // Black at 127 of 255, about half see-through. The panel gets its size later, in
    // TipLayout::onEnter, once the text is measured.
    tip->setBackgroundType(hostkit::BackgroundType::Solid);
    tip->setBackgroundColor(hostkit::Color3{0, 0, 0});
    tip->setBackgroundOpacity(127);
    tip->setName("Tag_TipLayout");
    tip->setPosition(centreOf(parent));
    parent->add(tip, kTipZ);
}

CCommonTips* CCommonTips::CreateWithTips(std::string text) {
    return hostkit::create<CCommonTips>(text);
}

CCommonTips::~CCommonTips() = default;

bool CCommonTips::init(const std::string& text) {
    text_ = text;
    return VX::VXLayer::init();
}

void CCommonTips::onEnter() {
    VX::VXLayer::onEnter();
    // root_ doubles as the built mark: entering again neither builds a second toast nor starts a
    // second life. build sets it first, so a failed build is not repeated either.
    if (root_)
        return;
    if (!build()) {
        // No toast: leave at the next frame, not from inside the parent's add.
        setVisible(false);
        scheduleOnce(
            "remove", [this](float) { removeFromParent(); }, 0);
        return;
    }
    // This outlasts the 3.31 s animation that build starts on the image, and takes the whole layer
    // away.
    run(hostkit::sequence({hostkit::delayFor(4), hostkit::removeSelf()}));
}

void CCommonTips::onExit() {
    VX::VXLayer::onExit();
}

bool CCommonTips::build() {
    root_ = hostkit::create<hostkit::Node>();
    add(root_);
    widget_ = hostkit::LayoutLoader::loadWidget("Common/commontips.json");
    if (!widget_) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root_->add(widget_);

    hostkit::Size window = hostkit::Director::get().visibleSize();
    hostkit::Size size = widget_->contentSize();
    // Half of the space left over on each axis: a 400 by 50 widget in a 960 by 640 window puts
    // root_ at (280, 295).
    root_->setPosition((window.width - size.width) / 2, (window.height - size.height) / 2);
    widget_->setTouchEnabled(false);

    hostkit::Node* image = widget_->childByName("Image_1");
    hostkit::Text* label =
        image ? dynamic_cast<hostkit::Text*>(image->childByName("Label_2")) : nullptr;
    if (!label) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    label->setText(text_);
    // The text has to be set before it is measured. The image follows its width: a label 200 wide
    // gives an image 240 wide, always 50 high.
    image->setContentSize(hostkit::Size(label->contentSize().width + 40, 50));
    label->setPositionX(20);

    // Starts squashed to a tenth of its height, so scaling to 1.0 unfolds it.
    image->setScaleY(0.1f);
    image->run(hostkit::sequence({hostkit::scaleTo(0.2, 1.0f), hostkit::delayFor(3),
                                  hostkit::scaleTo(0.1, 0.01f), hostkit::fadeOut(0.01)}));
    return true;
}

TipText::TipText(std::string text) : text_(std::move(text)) {}

TipText* TipText::CreateWithTips(std::string text) {
    return createWithText<TipText>(std::move(text));
}

TipText::~TipText() = default;

bool TipText::init() {
    // The base needs the text at once, which is why the constructor stores it before init runs.
    if (!hostkit::Text::init(text_, kTipFont, kTipFontSize))
        return false;
    setAnchor(hostkit::Point(0.5f, 0.5f));
    setColor(hostkit::Color3{255, 255, 255});
    run(showThenGo());
    return true;
}

TipLayout::TipLayout(std::string text) : text_(std::move(text)) {}

TipLayout* TipLayout::CreateWithTips(std::string text) {
    return createWithText<TipLayout>(std::move(text));
}

TipLayout::~TipLayout() = default;

void TipLayout::onEnter() {
    hostkit::Panel::onEnter();
    // Entering the scene again must not add a second label or restart the timing.
    if (built_)
        return;
    built_ = true;
    hostkit::Text* label = hostkit::create<hostkit::Text>(text_, kTipFont, kTipFontSize);
    if (!label)
        return;
    label->setAnchor(hostkit::Point(0.5f, 0.5f));
    label->setColor(hostkit::Color3{255, 255, 255});
    hostkit::Size size = label->contentSize();
    // The panel is cut to the text and the label put at its middle: a text of 200 by 30 lands at
    // (100, 15). With the anchor at one half, the position set by PopTipLayout is the panel's
    // centre.
    setContentSize(size);
    setAnchor(hostkit::Point(0.5f, 0.5f));
    label->setPosition(size.width / 2, size.height / 2);
    add(label);
    run(showThenGo());
}

void TipLayout::onExit() {
    hostkit::Panel::onExit();
}
