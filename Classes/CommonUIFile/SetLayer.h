#pragma once
// The settings dialog: music, sound effects (with the automatic playing of voice messages) and
// vibration switches, kept in the settings store.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

namespace hostkit {
class Button;
}

class SetLayer : public VX::VXLayer {
public:
    SetLayer();
    ~SetLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The background shade and the dialog; playHomeMusic: switching the music on restarts the
    // home music. False (the internal-fault box shown) when the layout is broken.
    bool openLayer(bool playHomeMusic);
    bool configureGUIScene();
    void CheckBtn();

    void MusicControl(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void EffectControl(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void ShakeControl(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void close(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void updateForClose(float dt);

    hostkit::Node* getBase() const { return base_; }

private:
    hostkit::Node* base_ = nullptr;
    hostkit::Button* music_ = nullptr;
    hostkit::Button* effect_ = nullptr;
    hostkit::Button* shake_ = nullptr;
    bool musicOn_ = true;
    bool effectOn_ = true;
    bool shakeOn_ = true;
    bool playHomeMusic_ = true;
    // The close button acts once: the dialog goes 0.25 s later.
    bool closing_ = false;
};
