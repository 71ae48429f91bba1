#pragma once
// The invitation-code dialog a player sees before binding a code: a keypad for up to six digits,
// sent to the server as the binding request. Binding (or the server's failure answer, which
// counts as bound) opens the shop inside this dialog, whose own layout then hides.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class AtlasText;
} // namespace hostkit

class sMap;

class InviteCodeInput : public VX::VXLayer {
public:
    static constexpr int kTag = 110033;
    static constexpr size_t kDigits = 6;

    InviteCodeInput();
    ~InviteCodeInput() override;

    static InviteCodeInput* create();
    bool init() override;
    void BindEvent() override;
    // Shows or hides the dialog's own layout (and its shade) only: the shop it opens stays.
    void setVisible(bool visible) override;

    // False (the internal-fault box shown) when the layout lacks the keypad.
    bool loadUI();
    void numberClicked(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onErase(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onClear(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void oKCallBack(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onClose(hostkit::Ref* sender, hostkit::TouchPhase phase);
    // Sends the review build's code instead of the typed one; nothing is sent while no code is
    // configured (setAuditCode).
    void addForAudit();

    // The code addForAudit sends; empty (the default) sends nothing.
    static void setAuditCode(const std::string& code);
    static const std::string& getAuditCode();

    const std::string& getCode() const { return code_; }
    hostkit::Node* getLayout() const { return layout_; }
    hostkit::Node* getKeypad() const { return keypad_; }

private:
    // The answers 101001 to 101004. The store and the home panel are updated even when the
    // dialog has gone meanwhile; the dialog's own reaction only while it lives.
    static int onBindAnswer(sMap* packet, const std::weak_ptr<InviteCodeInput*>& dialog);
    void openShop();
    void sendCode(const std::string& code);
    void showDigit(size_t index, const std::string& text);

    hostkit::Node* layout_ = nullptr;
    std::string code_;
    std::vector<hostkit::AtlasText*> digitTexts_;
    hostkit::Node* keypad_ = nullptr;
    // The answer handler outlives the dialog (it stays registered until the scene exits); it
    // reaches the dialog only through this.
    std::shared_ptr<InviteCodeInput*> self_;
};
