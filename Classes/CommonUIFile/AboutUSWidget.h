#pragma once
// The about dialog; it puts itself over the running scene.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

class AboutUSWidget : public VX::VXLayer {
public:
    static constexpr int kTopZ = 2147483647;

    AboutUSWidget();
    ~AboutUSWidget() override;
    bool init() override;
    bool loadUI();
    void onClose(hostkit::Ref* sender, hostkit::TouchPhase phase);

private:
    bool closed_ = false;
};
