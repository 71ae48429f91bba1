#pragma once
// The join-room dialog: a keypad for the six-digit room number. The sixth digit picks the game
// server serving the number's first two digits, connects to it and starts the login and join
// request through the room logic. As a room observer it enters the room, or shows the refusal;
// the home panel also keeps one hidden to hear the answers of a resume or an invitation.

#include "GUI/Base/VXLayer.h"
#include "Interface/RoomEventMessage.h"
#include "hostkit/ui/Widget.h"

#include <string>
#include <vector>

namespace hostkit {
class AtlasText;
} // namespace hostkit

class JoinGameLayer : public VX::VXLayer, public RoomEventMessage {
public:
    static constexpr size_t kDigits = 6;

    JoinGameLayer();
    ~JoinGameLayer() override;

    static JoinGameLayer* create();
    bool init() override;
    void onEnter() override;

    void Close(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void updateForClose(float dt);
    void ShowWindow(bool show);
    void numberClicked(hostkit::Ref* sender);
    void backSpaceClicked(hostkit::Ref* sender);
    void clearClicked(hostkit::Ref* sender);
    // Shows the typed digits in the six texts.
    void initStoreNum();
    // The join request for room ("": the typed digits); the second text is not used.
    void EnterRoom(std::string room, const std::string& second);

    int InGameRoom(Levels* room) override;
    int InJoinGameRoom(LevelManage* seats) override;
    int CreateRoomError(int id) override;
    int JoinGameRoomError(int id) override;
    int ConnectRoom(int id) override;

    void setModeIndex(int index) { modeIndex_ = index; }
    int getModeIndex() const { return modeIndex_; }
    const std::string& getTyped() const { return typed_; }
    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Node* getKeypad() const { return keypad_; }

private:
    // The digits are cleared as the clear button does, without its sound.
    void clearTyped();
    // A text toast under the keypad, placed where the hidden "tishi" text is.
    void keypadToast(const std::string& text);
    void placeTipText();

    hostkit::Node* panel_ = nullptr;
    hostkit::Node* keypad_ = nullptr;
    hostkit::Node* tipSpot_ = nullptr;
    std::vector<hostkit::AtlasText*> digits_;
    std::string typed_;
    int modeIndex_ = -1;
};
