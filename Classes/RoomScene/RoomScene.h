#pragma once
// An older form of the lobby scene: a layer-based scene that shows "Home.csb" with the hall
// panel. Nothing in the game creates it. Main thread only.

#include "TypeScene/TypeScene.h"

class GameStartDialog;
class HallLayer;

class RoomScene : public TypeScene {
public:
    static constexpr int kHallTag = 110011;

    // A new scene holding one RoomScene (none when its init fails).
    static hostkit::Scene* createScene();

    RoomScene();
    ~RoomScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // When the entry has finished: the layout, the message box, the hall panel, then the pump.
    bool Start() override;
    void menuCloseCallback(hostkit::Ref* sender) override;
    // -1 goes back to the login scene.
    bool InAnalogMessage(int result) override;

    bool initDialog();
    bool initDesk();
    bool initWindow();
    // The two opening buttons of the create and join panel.
    bool initButton();

    hostkit::Node* getRoot() const { return root_; }
    HallLayer* getHall() const { return hall_; }
    GameStartDialog* getStartDialog() const { return dialog_; }

private:
    hostkit::Node* root_ = nullptr;
    HallLayer* hall_ = nullptr;
    GameStartDialog* dialog_ = nullptr;
};
