#pragma once
// The rules dialog with three tabs: rules, hand categories and operation.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

#include <string>

namespace hostkit {
class Button;
}

class GameHelp : public VX::VXLayer {
public:
    GameHelp();
    ~GameHelp() override;
    bool init() override;
    bool loadUI();

    void playButtonCall(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void cardButtonCall(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void operateButtonCall(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onClose(hostkit::Ref* sender, hostkit::TouchPhase phase);

    // Shows or hides the named child of a button, or of an image.
    void setUIImageVisible(hostkit::Node* button, const std::string& name, bool visible);
    void setUIImageVisibleGo(hostkit::Node* image, const std::string& name, bool visible);
    void setCardPageViewVisible(bool visible);

private:
    // Which tab is selected: its button disabled, its page shown.
    void selectTab(hostkit::Button* tab);

    hostkit::Button* play_ = nullptr;
    hostkit::Button* card_ = nullptr;
    hostkit::Button* operate_ = nullptr;
    bool closed_ = false;
};
