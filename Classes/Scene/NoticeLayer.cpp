/*
 * Builds the notice panel from a layout and fills its scroll view with one rich text per notice
 * line. Control runs from create through init and loadUI, which finds the nodes, to
 * insertNoticeText, which stacks the lines. A running height y links the steps: SetupRich places a
 * line at y and returns the height to add for the next one. allowsTags decides for each line
 * whether its markup is interpreted or shown literally.
 */
#include "Scene/NoticeLayer.h"

#include "Basic/Levels.h"
#include "Basic/tool.h"
#include "CConfig/Singleton.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GUI/XRich.h"
#include "hostkit/files/Files.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <cstdio>

namespace {

constexpr const char* kPlainFont = "fonts/simhei.ttf";

} // namespace

NoticeLayer* NoticeLayer::create(Levels* notice) {
    auto* layer = new NoticeLayer();
    if (!layer->init(notice)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool NoticeLayer::init(Levels* notice) {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI(notice);
}

bool NoticeLayer::loadUI(Levels* notice) {
    hostkit::Node* root = hostkit::LayoutLoader::load("Login05.csb");
    hostkit::Node* base = root ? root->childByName("base") : nullptr;
    hostkit::Node* ui = base ? base->childByName("UI") : nullptr;
    auto* ok = ui ? dynamic_cast<hostkit::Button*>(ui->childByName("queding")) : nullptr;
    scroll_ = ui ? dynamic_cast<hostkit::ScrollView*>(ui->childByName("ScrollView_1")) : nullptr;
    auto* holder = scroll_ ? dynamic_cast<hostkit::Text*>(scroll_->findByName("gg1")) : nullptr;
    // Checked before the root is attached, so a failed load leaves no half-built panel. scroll_ is
    // reset because it would otherwise point into a layout that this layer does not hold.
    if (!ok || !holder) {
        scroll_ = nullptr;
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    ok->setClickHandler([this](hostkit::Ref* sender) { onClose(sender); });
    scroll_->setClipping(true);
    scroll_->setBounce(true);
    insertNoticeText(holder, notice);
    return true;
}

void NoticeLayer::insertNoticeText(hostkit::Text* holder, Levels* notice) {
    const hostkit::Size box = holder->contentSize();
    float y = 0;
    for (int n = 1; notice != nullptr; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "text%d", n);
        const std::string line = notice->getStrValue(key);
        // The first empty value ends the list, so numbering must run on from 1 without gaps: with
        // text1 and text3 only, text3 is not shown.
        if (line.empty())
            break;
        hostkit::Size measured;
        hostkit::Size placed;
        y += SetupRich(holder, line, box, measured, placed, y);
    }
    const hostkit::Size inner = scroll_->innerSize();
    // The old inner size is needed to move the holder up by the growth. With an inner height of
    // 300 and y at 460, the holder goes to 160, so its top line stays at the top of the taller
    // container.
    if (y > inner.height) {
        scroll_->setInnerSize(hostkit::Size(box.width, y));
        holder->setAnchor(hostkit::Point(0, 0));
        holder->setPosition(box.width - inner.width, y - inner.height);
    }
}

float NoticeLayer::SetupRich(hostkit::Text* holder, const std::string& text,
                             const hostkit::Size& box, hostkit::Size& measured,
                             hostkit::Size& placed, float y) {
    // Both the probe and the shown text are filled this way, so the measurement matches what is
    // displayed.
    auto fill = [&text](XRich* rich) {
        if (allowsTags(text)) {
            rich->setString(text);
        } else {
            rich->pushElement(hostkit::RichElement::makeText(
                0, hostkit::Color3{255, 255, 255}, 255, text, kPlainFont,
                static_cast<float>(rich->defaultFontSize())));
        }
    };
    XRich* probe = hostkit::create<XRich>();
    if (!probe)
        return 0;
    hostkit::RefPtr<XRich> keep(probe);
    fill(probe);
    probe->layOut();
    measured = probe->contentSize();

    XRich* rich = hostkit::create<XRich>();
    if (!rich)
        return 0;
    fill(rich);
    placed = hostkit::Size(box.width, measured.height);
    rich->setContentSize(placed);
    rich->setAnchor(hostkit::Point(0, 1));
    rich->setPosition(0, box.height - y);
    holder->add(rich);
    // Returns the plain height when the line fits; the width test also prevents a division by
    // zero. Otherwise the height is estimated with one spare row: 1000 wide in a box of 400, 20
    // high, gives 2.5 * 20 + 20 = 70.
    if (measured.width <= box.width || box.width <= 0)
        return measured.height;
    return measured.width / box.width * measured.height + measured.height;
}

void NoticeLayer::onClose(hostkit::Ref*) {
    // Holds a reference so the object outlives both the event and its own removal from the parent.
    hostkit::RefPtr<NoticeLayer> keep(this);
    if (auto* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent("reLogin", hostkit::Value());
    removeFromParent();
}

bool NoticeLayer::allowsTags(const std::string& line) {
    if (line.find("<Json") != std::string::npos)
        return false;
    const std::string open = "<Image>";
    const std::string close = "</Image>";
    for (size_t at = line.find(open); at != std::string::npos; at = line.find(open, at)) {
        at += open.size();
        const size_t end = line.find(close, at);
        if (end == std::string::npos)
            return true; // an incomplete tag is shown as plain text by the reader
        // For "<Image>a.png</Image>", at is 7 and end is 12, so the picture is "a.png". One
        // rejected picture turns the whole line into plain text.
        const std::string picture = line.substr(at, end - at);
        if (!tool::isSafeRelativePath(picture) || hostkit::Files::get().fullPath(picture).empty())
            return false;
        at = end;
    }
    return true;
}
