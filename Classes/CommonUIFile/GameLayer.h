#pragma once
// The table panel: put in place of the hall panel when the player enters a room. It shows the
// room's fixed information around the table (room number, round counter, horse card, table
// size and rounds, network and battery state) and hosts the table screen as its child "game".
// Main thread only.

#include "GUI/Base/VXLayer.h"
#include "hostkit/base/Value.h"

#include <string>

namespace hostkit {
class ProgressNode;
}

class GameLayer : public VX::VXLayer {
public:
    // Name of the hosted table screen, and of the network icon on the root.
    static constexpr const char* kTableName = "game";
    static constexpr const char* kNetStatusName = "NETSTATUS";
    static constexpr const char* kBatteryKey = "GameLayer.updateBattery";
    static constexpr double kBatteryInterval = 5.0;

    GameLayer();
    ~GameLayer() override;

    // False, after the internal-fault box, when the base layer or "Game.csb" cannot be made.
    bool init() override;
    void onEnter() override;
    // Stops the battery timer.
    void onExit() override;
    void BindEvent() override;

    // The table screen of "GPoker" as the child "game"; none while no table screen is bound.
    void initJoinGame();
    // Network icon by state (0, 1: mobile off or weak, 2: Wi-Fi, 3: mobile); other states
    // change nothing.
    void showNetState();
    // Battery frame and bar, refreshed with the network icon every 5 s; once only.
    void showBattery();
    void updateBattery(float dt);
    // "gameNum" of the value map into the round counter, shown or hidden.
    void refreshRoomNum(const hostkit::Value& value);
    void resetRoomNum(const hostkit::Value& value);
    static std::string convertToChinese(const std::string& text);

    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Node* getRoot() const { return root_; }
    hostkit::ProgressNode* getBatteryBar() const { return battery_; }

private:
    // The horse card of the room in "mapai" and "pai", and its picture name in the player.
    void showHorseCard();
    void addInfoText(const std::string& text, float x, float y);
    void showRoundCounter(const hostkit::Value& value, bool visible);

    hostkit::Node* panel_ = nullptr;
    hostkit::Node* root_ = nullptr;
    hostkit::ProgressNode* battery_ = nullptr;
};
