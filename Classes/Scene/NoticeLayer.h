#pragma once
// The notice panel of the first login-scene entry: the lines "text1", "text2", ... of the
// "Notice" group of "Server.ini" as rich text in a scroll view. Closing it asks the account
// panel to sign in again with a stored WeChat login.

#include "GUI/Base/VXLayer.h"
#include "hostkit/scene/Geometry.h"

#include <string>

class Levels;

namespace hostkit {
class ScrollView;
class Text;
} // namespace hostkit

class NoticeLayer : public VX::VXLayer {
public:
    // Null when the panel cannot be built.
    static NoticeLayer* create(Levels* notice);

    virtual bool init(Levels* notice);
    bool loadUI(Levels* notice);
    // Adds one rich text per line under the holder, from its top down, and grows the scroll
    // view's inner container when the lines need more room.
    void insertNoticeText(hostkit::Text* holder, Levels* notice);
    // Measures text unwrapped (measured), adds it under the holder at (0, holder height - y) in
    // the holder's width (placed), and answers the height the line takes.
    float SetupRich(hostkit::Text* holder, const std::string& text, const hostkit::Size& box,
                    hostkit::Size& measured, hostkit::Size& placed, float y);
    void onClose(hostkit::Ref* sender);

    hostkit::ScrollView* getScrollView() const { return scroll_; }
    // Whether a notice line may be shown with its tags: pictures only from the resources and no
    // animations, since the lines come from the update server.
    static bool allowsTags(const std::string& line);

private:
    using VX::VXLayer::init;

    hostkit::ScrollView* scroll_ = nullptr;
};
