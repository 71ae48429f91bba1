#pragma once
// The mode chooser in front of the create-room dialog: the table size (2, 3 or 4 seats) goes to
// the home panel as "HallEvent.NEWROOM" (purpose 1) or "HallEvent.JOINROOM" (purpose 2).

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

class ModeSelectLayer : public VX::VXLayer {
public:
    static constexpr int kPurposeCreate = 1;
    static constexpr int kPurposeJoin = 2;

    ModeSelectLayer();
    ~ModeSelectLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void ModeChoice(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void Close(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void updateForClose(float dt);

    void setPurpose(int purpose) { purpose_ = purpose; }
    int getPurpose() const { return purpose_; }
    hostkit::Node* getPanel() const { return panel_; }

private:
    hostkit::Node* panel_ = nullptr;
    int purpose_ = 0;
};
