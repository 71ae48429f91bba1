#pragma once
// The update panel of the login scene: the progress bar and text the resource updater fills.

#include "GUI/Base/VXLayer.h"

namespace hostkit {
class LoadingBar;
class Text;
} // namespace hostkit

class UpdateLayer : public VX::VXLayer {
public:
    // Loads "Login02.csb"; a layout without the bar or the text leaves them null.
    bool init() override;
    hostkit::LoadingBar* GetLoadingBar() const { return bar_; }
    hostkit::Text* GetLoadingText() const { return text_; }

private:
    hostkit::LoadingBar* bar_ = nullptr;
    hostkit::Text* text_ = nullptr;
};
