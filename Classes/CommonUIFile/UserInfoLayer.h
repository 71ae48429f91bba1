#pragma once
// The lobby's home panel, the screen the player sees in the hall: name, id, avatar, room cards
// and gold, the notice marquee, and the buttons to every lobby dialog (create room, join room,
// shop or invitation code, settings, game records, help, logout). It answers the payment checks
// (102001-102003) and the pending-credit check it sends on entry (103001-103003), and follows
// the bus for the loading overlay, the avatar, the room cards and the bound state. The hall
// creates it with tag 110022. Main thread only.

#include "Basic/AvatarDownloads.h"
#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class BitmapText;
class Button;
class Text;
class Timeline;
class Value;
} // namespace hostkit

class CreateRoomLayer;
class JoinGameLayer;
class ModeSelectLayer;
class sMap;

class UserInfoLayer : public VX::VXLayer {
public:
    static constexpr const char* kAnimationTimer = "UserInfoLayer.playBackAnimation";
    static constexpr double kAnimationInterval = 5.0;

    UserInfoLayer();
    ~UserInfoLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void BindEvent() override;

    // Fetches url into the writable folder as the avatar of account `name`.
    virtual void SendHeadHttp(const std::string& name, const std::string& url);

    void CreateRoom(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void JoinRoom(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenInviteCode(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenMenu(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenSetLayer(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenHelp(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenGameResult(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void ExitGame(hostkit::Ref* sender, hostkit::TouchPhase phase);
    // The pay-method dialog; no button leads here.
    void OpenShop(hostkit::Ref* sender, hostkit::TouchPhase phase);

    void SetName(const std::string& text);
    void SetPlayerUID(const std::string& text);
    void SetCard(int value);
    // Shows the gold and stores the shown text as the player's "Gold".
    void SetMoney(int value);
    // A picture file path, fitted over the head frame.
    void SetHead(const std::string& path);
    void LoadAllData();
    void CreateLoading(const hostkit::Value& value);
    void RemoveLoading(const hostkit::Value& value);
    // The invitation code was accepted: the bound player's recharge button.
    void changBtn(const hostkit::Value& value);
    void OnNewRoom(const hostkit::Value& value);
    void OnJoinRoom(const hostkit::Value& value);
    void playBackAnimation(float dt);
    void showNotice();

    // 102001-102003 and 103001-103003. The handlers outlive the panel (the table replaces the
    // hall in the same scene): `panel` is null then, and only the stored gold changes.
    static int onPayResult(UserInfoLayer* panel, sMap* packet);
    static int onPendingCredit(UserInfoLayer* panel, sMap* packet);

    const std::string& getRoomNumberText() const { return roomNumber_; }
    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Node* getMenu() const { return menu_; }
    hostkit::Node* getHeadFrame() const { return head_; }
    JoinGameLayer* getJoinLayer() const { return join_; }
    CreateRoomLayer* getCreateLayer() const { return create_; }
    ModeSelectLayer* getModeLayer() const { return mode_; }
    hostkit::Node* getNoticeLabel() const { return notice_; }
    size_t downloadsInFlight() const { return downloads_.inFlight(); }

private:
    // Binds a button found by name below `from` (at any depth when deep) to a handler.
    hostkit::Button* bind(hostkit::Node* from, const std::string& name, bool deep, bool zoom,
                          void (UserInfoLayer::*handler)(hostkit::Ref*, hostkit::TouchPhase));
    void showRechargeButton(bool bound);
    // Adds the credit of an answer to the gold; false when it holds no usable "recharge".
    static bool readCredit(sMap* packet, int& credit, int& result);
    // Shows and stores the gold, or only stores it without a panel.
    static void showMoney(UserInfoLayer* panel, int value);

    std::string roomNumber_ = "0";
    hostkit::Node* head_ = nullptr;
    hostkit::Text* name_ = nullptr;
    hostkit::BitmapText* cards_ = nullptr;
    hostkit::BitmapText* gold_ = nullptr;
    hostkit::Text* uid_ = nullptr;
    hostkit::Node* menu_ = nullptr;
    JoinGameLayer* join_ = nullptr;
    CreateRoomLayer* create_ = nullptr;
    ModeSelectLayer* mode_ = nullptr;
    hostkit::Node* panel_ = nullptr;
    hostkit::Timeline* timeline_ = nullptr;
    hostkit::Button* recharge_ = nullptr;
    hostkit::Button* recharge1_ = nullptr;
    hostkit::Button* recharge2_ = nullptr;
    AvatarDownloads downloads_;
    hostkit::Node* notice_ = nullptr;
    // Points at the panel while it lives; the message handlers hold it.
    std::shared_ptr<UserInfoLayer*> alive_;
};
