#pragma once
// The create-room dialog: the round count (10, 20 or 30) and its price in room cards and gold
// for the mode chosen before, the horse-card option with its picker, the check that the player
// can pay, the game server for the mode and the create request through the room logic. As a
// room observer it enters the room the server made, or shows the refusal.

#include "GUI/Base/VXLayer.h"
#include "Interface/RoomEventMessage.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Widget.h"

#include <array>
#include <string>

namespace hostkit {
class BitmapText;
class Button;
class Image;
} // namespace hostkit

class GameHorseSelect;
class Levels;

class CreateRoomLayer : public VX::VXLayer, public RoomEventMessage {
public:
    static constexpr int kHorseBoxTag = 270;
    static constexpr const char* kWaitTimer = "CreateRoomLayer.updateForWait";

    CreateRoomLayer();
    ~CreateRoomLayer() override;

    bool init() override;
    void onEnter() override;

    // 2, 3 or 4 seats; the horse option starts off for 2 and 3, on for 4.
    void setRoomMode(int mode);
    int getRoomMode() const { return roomMode_; }

    void Close(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void updateForClose(float dt);
    void SelectCard(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void SaveCurSelect();
    void RefreshSelect();
    void refreshCost();
    void SetCard(int value);
    void SetMoney(int value);
    // The player's own room cards and gold in the cost texts.
    void LoadAllData();
    void AddCard(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void AddMoney(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void selectHorse(hostkit::Ref* sender, hostkit::CheckEvent event);
    void horseClick(hostkit::Ref* sender);
    // "HORSE.EVENT" from the picker.
    void getHorseInfo(const hostkit::Value& value);
    void CreateRoom(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void updateForWait(float dt);

    int InGameRoom(Levels* room) override;
    int InJoinGameRoom(LevelManage* seats) override;
    int CreateRoomError(int id) override;
    int JoinGameRoomError(int id) override;
    int ConnectRoom(int id) override;

    int getSelectedRound() const { return selected_; }
    bool isHorseOn() const { return horseOn_; }
    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Node* getTipParent() const { return tipParent_; }
    hostkit::Image* getHorsePicture() const { return horsePicture_; }
    GameHorseSelect* getHorsePicker() const { return picker_; }

private:
    // Group "config<mode>" of the update script "config", or null.
    const Levels* modeGroup() const;
    void toast(const char* key);

    hostkit::Node* panel_ = nullptr;
    std::array<hostkit::Button*, 3> rounds_{};
    hostkit::BitmapText* cardCost_ = nullptr;
    hostkit::BitmapText* goldCost_ = nullptr;
    hostkit::CheckBox* horseBox_ = nullptr;
    hostkit::Image* horsePicture_ = nullptr;
    GameHorseSelect* picker_ = nullptr;
    hostkit::Node* tipParent_ = nullptr;
    int selected_ = 0;
    bool horseOn_ = true;
    int horseCard_ = 1;
    int horseSuit_ = 4;
    int horsePoint_ = 10;
    int roomMode_ = -1;
};
