#pragma once
// The agreement panel of the account panel: the text of "Login03.csb" with a close button.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

class cAgreement : public VX::VXLayer {
public:
    // Null (with the internal-fault box) when the layout lacks its close button.
    bool init() override;
    void CloseEvent(hostkit::Ref* sender, hostkit::TouchPhase phase);
};
