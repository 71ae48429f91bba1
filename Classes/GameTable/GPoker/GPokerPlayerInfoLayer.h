#pragma once
// The popup a touch on a seat's avatar opens: the player's name, id, address and avatar
// ("Game08.csb"). Touching anywhere on it, or its close button, takes it away. Main thread only.

#include "GUI/Base/VXLayer.h"

#include <string>

namespace hostkit {
class Image;
class Ref;
class Text;
} // namespace hostkit

namespace GPoker {

class GPokerPlayerInfoLayer : public VX::VXLayer {
public:
    static constexpr const char* kLayout = "Game08.csb";

    // The base layer, then loadUI; the internal-fault message box when either fails.
    bool init() override;
    // False when the layout or its "base" panel is missing.
    bool loadUI();
    // The avatar shows avatarPath when that file exists.
    void refreshData(const std::string& name, const std::string& id, const std::string& address,
                     const std::string& avatarPath);
    void onClose(hostkit::Ref* sender);

    hostkit::Text* getNameText() const { return name_; }
    hostkit::Text* getIdText() const { return id_; }
    hostkit::Text* getAddressText() const { return address_; }
    hostkit::Image* getAvatar() const { return avatar_; }

private:
    hostkit::Image* avatar_ = nullptr;
    hostkit::Text* name_ = nullptr;
    hostkit::Text* id_ = nullptr;
    hostkit::Text* address_ = nullptr;
};

} // namespace GPoker
