/*
 * Polls the running scene once a frame and compares it with what the last look stored, so
 * something that stays on screen is told when it appears and not again. Each look first handles a
 * scene switch, which empties the stored state, then gathers dialog layers, then prompts and
 * toasts, then the message box. Lines go to the output as they are found, while class names
 * collect in a list that the shown handler gets at the end.
 */
#include "ScreenReporter.h"

#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/TipHelper.h"
#include "GUI/Base/VXLayer.h"
#include "GUI/XMessagebox.h"
#include "SceneWalk.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"

#include <algorithm>

namespace play {

namespace {

// Both tree walks use this test: lookAt() prints toasts, and lookForDialogs() passes over them
// with their subtrees, so they are not told as screens.
bool isToast(const hostkit::Node* node) {
    return dynamic_cast<const CCommonTips*>(node) != nullptr ||
           dynamic_cast<const TipText*>(node) != nullptr ||
           dynamic_cast<const TipLayout*>(node) != nullptr;
}

// " (Button_2, Button_1)": the buttons a player can press, to name them in a tap.
std::string buttonsOf(hostkit::Node* node) {
    std::string names;
    for (const VisibleWidget& entry : visibleWidgets(node)) {
        // A button without a name is left out, as a tap could not name it. One named Button_2 with
        // the title yes gives ` (Button_2 "yes")`.
        if (dynamic_cast<hostkit::Button*>(entry.widget) == nullptr || entry.name.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += entry.name;
        if (!entry.text.empty())
            names += " \"" + entry.text + "\"";
    }
    return names.empty() ? "" : " (" + names + ")";
}

} // namespace

ScreenReporter::ScreenReporter(Output output) : output_(std::move(output)) {
    // `this` is both the captured pointer and the schedule's owner key. The destructor unschedules
    // by the same key, or the callback would outlive the object.
    hostkit::Director::get().scheduler().scheduleEveryFrame(this, "screen",
                                                            [this](float) { frame(); });
}

ScreenReporter::~ScreenReporter() {
    hostkit::Director::get().scheduler().unscheduleAll(this);
}

void ScreenReporter::print(const std::string& line) const {
    if (output_)
        output_(line);
}

bool ScreenReporter::wasShown(const hostkit::Node* node) const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [node](const hostkit::RefPtr<hostkit::Node>& n) { return n.get() == node; });
}

// Collects each visible prompt and toast, old or new, because the list replaces `shown_`
// afterwards. One that is hidden at a look drops out and is told again when it returns. The walk
// does not go below a prompt or toast.
void ScreenReporter::lookAt(hostkit::Node* node,
                            std::vector<hostkit::RefPtr<hostkit::Node>>& shown) {
    for (hostkit::Node* child : node->children()) {
        if (!child->isVisible())
            continue;
        if (auto* prompt = dynamic_cast<GamePromptLayer*>(child)) {
            shown.emplace_back(prompt);
            if (!wasShown(prompt)) {
                std::string title;
                if (prompt->getTitleText() != nullptr && !prompt->getTitleText()->text().empty())
                    title = prompt->getTitleText()->text() + ": ";
                const std::string text =
                    prompt->getContentText() != nullptr ? prompt->getContentText()->text() : "";
                print("[prompt] " + title + text + buttonsOf(prompt));
            }
            continue;
        }
        if (isToast(child)) {
            shown.emplace_back(child);
            if (!wasShown(child))
                print("[toast] " + textsBelow(child));
            continue;
        }
        lookAt(child, shown);
    }
}

// Goes on below a layer it has found, so a layer nested in another is told too. `open` receives
// known layers as well as new ones; a null `appeared` means gather without telling.
void ScreenReporter::lookForDialogs(hostkit::Node* node,
                                    std::vector<hostkit::RefPtr<hostkit::Node>>& open,
                                    std::vector<std::string>* appeared) const {
    for (hostkit::Node* child : node->children()) {
        if (!child->isVisible() || isToast(child))
            continue;
        if (dynamic_cast<VX::VXLayer*>(child) != nullptr) {
            open.emplace_back(child);
            const bool known = std::any_of(
                dialogs_.begin(), dialogs_.end(),
                [child](const hostkit::RefPtr<hostkit::Node>& n) { return n.get() == child; });
            if (!known && appeared != nullptr)
                appeared->push_back(kindOf(child));
        }
        lookForDialogs(child, open, appeared);
    }
}

void ScreenReporter::frame() {
    hostkit::Scene* scene = hostkit::Director::get().runningScene();
    std::vector<std::string> appeared;
    bool switched = false;
    if (scene != scene_.get()) {
        scene_ = scene;
        shown_.clear();
        dialogs_.clear();
        // Makes a message box that is open in the new scene count as newly opened, even with an
        // unchanged text.
        boxOpen_ = false;
        switched = true;
        if (scene != nullptr) {
            print("[scene] " + kindOf(scene));
            appeared.push_back(kindOf(scene));
        }
    }
    // With no scene the state is already cleared, and the handler is not called.
    if (scene == nullptr)
        return;
    // The layers a new scene opens with belong to its own picture; the others are told (a
    // prompt by its own line below).
    std::vector<hostkit::RefPtr<hostkit::Node>> layers;
    std::vector<std::string> opened;
    // At a switch the layers are stored but not listed, so the next frame finds them known and
    // stays quiet about them.
    lookForDialogs(scene, layers, switched ? nullptr : &opened);
    dialogs_ = std::move(layers);
    for (const std::string& kind : opened) {
        // The prompt gets no screen line here but stays in `opened`, so the handler still hears of
        // it.
        if (kind != "GamePromptLayer")
            print("[screen] " + kind);
    }
    appeared.insert(appeared.end(), opened.begin(), opened.end());

    std::vector<hostkit::RefPtr<hostkit::Node>> shown;
    lookAt(scene, shown);
    shown_ = std::move(shown);

    XMessagebox* box = XMessagebox::peekInstance();
    hostkit::Node* root = box != nullptr ? box->getRoot() : nullptr;
    // An existing box instance is not enough: its root must be visible and belong to the scene
    // being looked at.
    const bool open = root != nullptr && root->scene() == scene && root->isVisibleInTree();
    const std::string text = open ? textsBelow(box->getTextPanel()) : "";
    // A box that stays open is told again when its text changes, for example when a second message
    // replaces the first.
    if (open && (!boxOpen_ || text != boxText_)) {
        print("[message box] " + text + buttonsOf(root));
        appeared.push_back("XMessagebox");
    }
    // Stored for a closed box too, so reopening it with the same text prints a new line.
    boxOpen_ = open;
    boxText_ = text;
    // Runs after the stored state is up to date, and is skipped in a frame where nothing appeared.
    if (shownHandler_ && !appeared.empty())
        shownHandler_(appeared);
}

} // namespace play
