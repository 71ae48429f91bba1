#pragma once
// The special-hand dialog ("Game06.csb"): the picture of the special hand dealt, a confirm button
// that runs the accept action (the arrangement screen submits the whole hand) and a cancel
// button. Main thread only.

#include "GUI/Base/VXLayer.h"

#include <functional>
#include <string>

namespace hostkit {
enum class TouchPhase;
}

namespace GPoker {

class SpecialCardUI : public VX::VXLayer {
public:
    SpecialCardUI();
    ~SpecialCardUI() override;

    // Null (with the internal-fault box) when the layer cannot be made.
    static SpecialCardUI* CreateSpecialUI(int specialType);
    virtual bool init(int specialType);
    void SetAction(std::function<void()> action) { action_ = std::move(action); }

    // Confirm: runs the accept action and closes. Cancel: closes.
    void CardType(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void removeUI(hostkit::Ref* sender, hostkit::TouchPhase phase);

    // The picture of a special hand (1 to 5); "" for any other type.
    static std::string specialPicture(int specialType);

private:
    std::function<void()> action_;
};

} // namespace GPoker
