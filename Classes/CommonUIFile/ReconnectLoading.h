#pragma once
// The reconnect overlay: covers the running scene while the player is taken back to a room
// whose game server was lost. At most one hangs on a parent, as its child "ReconnectLoading" at
// z order 9999999; it fades out in 0.5 s when the road back reaches the room or ends. Main
// thread only.

#include "GUI/Base/VXLayer.h"
#include "hostkit/base/Value.h"

namespace hostkit {
class Node;
}

class ReconnectLoading : public VX::VXLayer {
public:
    static constexpr const char* kName = "ReconnectLoading";
    static constexpr int kZOrder = 9999999;
    static constexpr const char* kLayout = "Home09.csb";

    ReconnectLoading();
    ~ReconnectLoading() override;

    // A new overlay on the parent; when the parent already has one (or none is given) the new
    // one is not attached and goes at the end of the frame. Null, after the internal-fault box,
    // when the layout cannot be loaded.
    static ReconnectLoading* create(hostkit::Node* parent);
    using VX::VXLayer::init;
    bool init(hostkit::Node* parent);
    void BindEvent() override;

    // Fades out the parent's overlay in 0.5 s; 0 for a null parent, 1 otherwise (also when it
    // has no overlay).
    static int remove(hostkit::Node* parent);
    // Fades the panel out over the time, then takes the overlay off its parent; at once without
    // panel.
    void autoRun(float seconds);
    // "RECONNECT_SUCCESS_EVENT": whether the room was reached.
    void setReconnectParm(const hostkit::Value& value);
    // After the time the road is given up: the link torn down, the room forgotten, the login
    // scene with the reconnect-failed notice. Nothing calls it.
    void autoRemove(float seconds);
    // After the time one more try at the room (rejoin, reconnect, or ask the hall for the room's
    // server, 1300); after the time again, unless the room was reached, the road is given up as
    // in autoRemove without the notice. Nothing calls it.
    void reconnectFailedAndRepeat(float seconds);

    hostkit::Node* getPanel() const { return panel_; }
    bool isReconnectSuccess() const { return success_; }

private:
    void removeOverlay();
    // The link torn down and the room forgotten on the way to the login scene.
    static void giveUp();
    static void retry();

    hostkit::Node* panel_ = nullptr;
    bool success_ = false;
};
