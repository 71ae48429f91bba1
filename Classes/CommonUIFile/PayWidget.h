#pragma once
// The pay-method dialog: the WeChat choice only (the Alipay button stays hidden). It adds
// itself over the running scene when created; nothing in the game opens it yet.

#include "GUI/Base/VXLayer.h"

class PayWidget : public VX::VXLayer {
public:
    // Over everything else in the running scene.
    static constexpr int kZOrder = 2147483647;

    PayWidget();
    ~PayWidget() override;

    bool init() override;
    // False (the internal-fault box shown) when the layout is missing.
    bool loadUI();
    void onClose();
};
