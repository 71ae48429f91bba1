#pragma once
// The one- or two-button message box, built from a layout file and hung under the dialog root
// node of the running scene (DBConfig::getDialogRoot). One instance at a time:
//
//   XMessagebox::getInstance()->initDialog("DialogLayer.csb");   // at every scene's start
//   XMessagebox::destroyInstance();                              // at every scene's exit
//
// The box's root node stays in the scene graph after destroyInstance and goes with the scene;
// its buttons then do nothing.

#include "hostkit/scene/Ref.h"
#include "hostkit/ui/Widget.h"

#include <functional>
#include <string>

namespace hostkit {
class Button;
class Node;
} // namespace hostkit

class XRich;

class XMessagebox {
public:
    using Callback = std::function<void(int)>;

    // The instance, made on first use.
    static XMessagebox* getInstance();
    // Deletes the instance; harmless when there is none.
    static void destroyInstance();
    // The instance or null, without making one.
    static XMessagebox* peekInstance();

    XMessagebox(const XMessagebox&) = delete;
    XMessagebox& operator=(const XMessagebox&) = delete;

    // Loads the layout under the dialog root node, hidden; true at once when already built.
    // A missing part shows the internal-fault box and answers false.
    bool initDialog(const std::string& layoutFile);
    // Two buttons: OK and cancel.
    bool OpenMessagebox(int id, const std::string& text, Callback ok, Callback cancel);
    // One button: OK (the cancel callback stays as it was).
    bool OpenMessagebox(int id, const std::string& text, Callback ok);
    void ChangeLogic(bool twoButtons);
    bool OpenWindow(bool show);
    void setDialogName(const std::string& name);
    // Whether the dialog root node has a child of that name.
    bool isExistThisDialog(const std::string& name) const;
    // Removes the dialog root node's child of that name.
    void hideMessagebox(const std::string& name);
    // Lays the text out in the text panel, centred; false when it cannot be parsed.
    bool SetupRich(const std::string& text);

    hostkit::Node* getRoot() const { return root_.get(); }
    hostkit::Node* getTextPanel() const { return panel_; }
    XRich* getRich() const { return rich_; }
    hostkit::Button* getOkTwoButton() const { return okTwo_; }
    hostkit::Button* getOkOneButton() const { return okOne_; }
    hostkit::Button* getCancelButton() const { return cancelButton_; }
    int getBoxId() const { return id_; }

private:
    XMessagebox();
    ~XMessagebox();

    void onButton(hostkit::Ref* sender, hostkit::TouchPhase phase);

    static XMessagebox* instance_;

    hostkit::RefPtr<hostkit::Node> root_;
    Callback ok_;
    Callback cancel_;
    int id_ = 0;
    hostkit::Button* okTwo_ = nullptr;
    hostkit::Button* okOne_ = nullptr;
    hostkit::Button* cancelButton_ = nullptr;
    XRich* rich_ = nullptr;
    hostkit::Node* panel_ = nullptr;
};
