#pragma once
// The shop: six products, each a button whose tag is its goods id, with the bonus of the
// configuration on its badge. Touching one starts the WeChat payment of that product; the
// servers' answer to the payment comes to the home panel.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

class GameShop : public VX::VXLayer {
public:
    static constexpr int kTag = 110088;
    static constexpr int kProducts = 6;
    // How far a badge of two digits or fewer moves left, to stay centred.
    static constexpr float kShortBonusShift = 10.0f;

    GameShop();
    ~GameShop() override;

    static GameShop* create();
    bool init() override;
    void onEnter() override;

    // False (the internal-fault box shown) when the layout or its products are missing.
    bool loadUI();
    void buyGold(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onClose(hostkit::Ref* sender);

    hostkit::Node* getPanel() const { return panel_; }

private:
    // The product's badge: the bonus when above 0, else hidden.
    static void showBonus(hostkit::Node* product, int goods);

    hostkit::Node* panel_ = nullptr;
};
