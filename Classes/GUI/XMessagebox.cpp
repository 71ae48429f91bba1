/*
 * Shows one message at a time in a layout that is loaded once and then hidden and shown again.
 * initDialog has to succeed first, since it finds the text panel and the buttons; each
 * OpenMessagebox then lays out its text, stores callbacks and id, picks the buttons and shows the
 * box. A button press hides the box and passes the id to the matching callback.
 */
#include "GUI/XMessagebox.h"

#include "CConfig/Singleton.h"
#include "CommonUIFile/CommonAudio.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/XRich.h"
#include "hostkit/scene/Node.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

#include <climits>

namespace {

// Asked for anew on each call, because the running scene sets the node.
hostkit::Node* dialogRoot() {
    DBConfig* config = Singleton<DBConfig>::mSingleton;
    return config ? config->getDialogRoot() : nullptr;
}

// root › tag 5 › tag 1 › `last`
hostkit::Button* buttonAt(hostkit::Node* root, int last) {
    hostkit::Node* holder = root->childByTag(5);
    hostkit::Node* row = holder ? holder->childByTag(1) : nullptr;
    return row ? dynamic_cast<hostkit::Button*>(row->childByTag(last)) : nullptr;
}

void setLive(hostkit::Button* button, bool live) {
    if (!button)
        return;
    button->setVisible(live);
    button->setEnabled(live);
    button->setTouchEnabled(live);
}

} // namespace

XMessagebox* XMessagebox::instance_ = nullptr;

XMessagebox* XMessagebox::getInstance() {
    if (!instance_)
        instance_ = new XMessagebox();
    return instance_;
}

void XMessagebox::destroyInstance() {
    XMessagebox* box = instance_;
    // Cleared before the delete, so peekInstance cannot hand out a box that is being destroyed.
    instance_ = nullptr;
    delete box;
}

XMessagebox* XMessagebox::peekInstance() {
    return instance_;
}

XMessagebox::XMessagebox() = default;

XMessagebox::~XMessagebox() {
    // The root outlives the box in the scene graph: its buttons must not call back into it.
    for (hostkit::Button* button : {okTwo_, okOne_, cancelButton_}) {
        if (button)
            button->setTouchHandler(nullptr);
    }
}

bool XMessagebox::initDialog(const std::string& layoutFile) {
    if (root_)
        return true;
    hostkit::Node* holder = dialogRoot();
    hostkit::Node* root = holder ? hostkit::LayoutLoader::load(layoutFile) : nullptr;
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root_ = root;
    holder->add(root, INT_MAX);

    // A box left half-built would answer the next initDialog as ready.
    auto fail = [this](int line) {
        showInternalFault(line, __FILE__);
        root_->removeFromParent();
        root_.reset();
        panel_ = nullptr;
        rich_ = nullptr;
        okTwo_ = okOne_ = cancelButton_ = nullptr;
        return false;
    };

    panel_ = root->childByTag(2);
    if (!panel_)
        return fail(__LINE__);
    // A trial text creates rich_ and proves that the panel can lay text out before a message is
    // needed.
    if (!SetupRich("Test....."))
        return fail(__LINE__);
    // Tags 1 and 2 are the OK and cancel of the two-button form, tag 3 the lone OK.
    okTwo_ = buttonAt(root, 1);
    okOne_ = buttonAt(root, 3);
    cancelButton_ = buttonAt(root, 2);
    if (!okTwo_ || !okOne_ || !cancelButton_)
        return fail(__LINE__);
    for (hostkit::Button* button : {okTwo_, okOne_, cancelButton_}) {
        button->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { onButton(sender, phase); });
    }
    OpenWindow(false);
    return true;
}

bool XMessagebox::OpenMessagebox(int id, const std::string& text, Callback ok, Callback cancel) {
    // The text goes first: if it fails, the callbacks, the id and the buttons stay as they were.
    if (!SetupRich(text)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    ok_ = std::move(ok);
    cancel_ = std::move(cancel);
    id_ = id;
    ChangeLogic(true);
    OpenWindow(true);
    CommonAudio::playWindowSound();
    return true;
}

bool XMessagebox::OpenMessagebox(int id, const std::string& text, Callback ok) {
    if (!SetupRich(text)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    ok_ = std::move(ok);
    id_ = id;
    // Turns the cancel button off, so the callback left in cancel_ cannot be reached by a press.
    ChangeLogic(false);
    OpenWindow(true);
    CommonAudio::playWindowSound();
    return true;
}

// The lone OK is live exactly when the other two are not, so buttons of the two forms never answer
// together.
void XMessagebox::ChangeLogic(bool twoButtons) {
    setLive(okTwo_, twoButtons);
    setLive(cancelButton_, twoButtons);
    setLive(okOne_, !twoButtons);
}

bool XMessagebox::OpenWindow(bool show) {
    if (root_)
        root_->setVisible(show);
    return true;
}

void XMessagebox::setDialogName(const std::string& name) {
    if (root_)
        root_->setName(name);
}

bool XMessagebox::isExistThisDialog(const std::string& name) const {
    hostkit::Node* holder = dialogRoot();
    return holder && holder->childByName(name);
}

// Takes the child out of the scene graph instead of making it invisible. If it is this box's own
// root, root_ keeps it alive.
void XMessagebox::hideMessagebox(const std::string& name) {
    hostkit::Node* holder = dialogRoot();
    hostkit::Node* child = holder ? holder->childByName(name) : nullptr;
    if (child)
        child->removeFromParent();
}

bool XMessagebox::SetupRich(const std::string& text) {
    if (!panel_)
        return false;
    if (!rich_) {
        rich_ = hostkit::create<XRich>();
        if (!rich_)
            return false;
        panel_->add(rich_);
    }

    // The probe measures the text at its natural size, on one line.
    hostkit::RefPtr<XRich> probe(hostkit::create<XRich>());
    if (!probe)
        return false;
    probe->setAnchor(hostkit::Point(0, 0));
    probe->setSizeFollowsContent(true);
    // A text that cannot be parsed stops here, before rich_ is touched, so the former text stays.
    if (!probe->setString(text))
        return false;
    probe->layOut();
    const float w = probe->contentSize().width;
    const float h = probe->contentSize().height;
    probe.reset();

    const hostkit::Size panelSize = panel_->contentSize();
    const float W = panelSize.width;
    const float H = panelSize.height;
    rich_->setContentSize(panelSize);
    rich_->setAnchor(hostkit::Point(0, 0));
    if (!rich_->setString(text))
        return false;
    rich_->layOut();

    // A panel without width holds no line; count the text as one.
    const int lines = W > 0 ? static_cast<int>(w / W) : 0;
    const int k = lines < 1 ? 1 : lines + 1;
    // Only a text narrower than the panel is moved right: W = 400 and w = 300 give x = 50, while w
    // = 1000 gives -300 and so x = 0.
    const int centred = static_cast<int>((W - w) / 2);
    const float x = centred > 0 ? static_cast<float>(centred) : 0.0f;
    // Puts the top edge of rich_, which is as tall as the panel, k * h / 2 above the panel's
    // middle. With H = 200, h = 30 and k = 3, y is 45 - 100 = -55, so the top edge is at 145 and
    // three lines reach down to 55, centred on 100.
    const float y = static_cast<float>(k) * h / 2 - H / 2;
    rich_->setPosition(x, y);
    return true;
}

void XMessagebox::onButton(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    // Acts on the end of a touch, so one press calls back once.
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // A copy, because the callback may open another message and so replace ok_ or cancel_ while it
    // runs. Either OK button leads to ok_.
    Callback callback = sender == cancelButton_ ? cancel_ : ok_;
    const int id = id_;
    // Hidden before the call, so a box the callback opens stays shown; the callback may even
    // destroy this box, so nothing here touches it afterwards.
    OpenWindow(false);
    if (callback)
        callback(id);
}
