#pragma once
// One seat around the table: avatar (downloaded into the writable folder), name, score, ready
// sign, owner frame, quick-chat bubble, state icon, offline look and the voice-playing sign.
// The widget drives the widgets of a seat layout of the table screen's layout (LoadComponet);
// that layout belongs to the table screen, which keeps it for as long as the widget. Widgets
// missing from the seat layout are skipped: what needs them does nothing. A touch on the avatar
// or the owner frame opens the player's information popup beside the widget. Main thread only.

#include "Basic/AvatarDownloads.h"
#include "GUI/Base/VXLayer.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/ui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class BitmapText;
class Sprite;
class Text;
} // namespace hostkit

namespace GPoker {

class PlayerUI : public VX::VXLayer {
public:
    // The name the information popup has on the widget's parent.
    static constexpr const char* kInfoLayerName = "PlayerInfoLayer";
    static constexpr int kInfoLayerZ = 999999;

    PlayerUI();
    ~PlayerUI() override;

    // Null (after the internal-fault message box) when the layer cannot be made.
    static PlayerUI* create(const std::string& account);

    using VX::VXLayer::init;
    virtual bool init(const std::string& account);
    virtual std::string getUserID() const { return userId_; }
    virtual void setUserID(const std::string& id) { userId_ = id; }
    // Fetches url into the writable folder as the avatar of `account`; it is shown while the
    // seat still belongs to that account.
    virtual void SendHeadHttp(const std::string& account, const std::string& url);
    virtual std::string getIPAddress() const { return ip_; }
    virtual void setIPAddress(const std::string& ip) { ip_ = ip; }

    // The seat layout follows the widget's visibility.
    void setVisible(bool visible) override;
    void onEnter() override;

    // Takes the widgets of a seat layout.
    void LoadComponet(hostkit::Node* layout);

    // Another player on the seat starts with the layout's own avatar picture.
    void setUserAccount(const std::string& account);
    const std::string& GetUserAccount() const { return account_; }

    void ShowUserName(const std::string& name);
    // Both set the shown score; neither adds.
    void ShowUserMoney(int money);
    void AddUserMoney(int money);
    // The shown score, 0 without a score text.
    int GetUserMoney() const;
    // Back to the starting score of the update scripts ("JiFen").
    void ClearUserMoney();

    // Shows a picture file as the avatar, fitted over the avatar frame.
    void ShowHead(const std::string& path);
    // The stored avatar while a resumed room is entered, otherwise a download of url.
    void SetHeadHttp(const std::string& url);

    void ShowReady(bool ready);
    void ShowMaster(bool master);
    // 0 hides the state icon; any other state shows "game/State_%02d.png".
    void ShowState(int state);
    // The greyed avatar of a player who is offline.
    void setOutlineShow(bool offline);
    // The bubble of quick phrase chatId; 0 hides it.
    void ShowChatWord(int chatId);
    void ShowRecordAction();
    void HideRecordAction();

    void saveOriginalPosition(const hostkit::Point& pos) { home_ = pos; }
    void setPosionOk(const hostkit::Point& pos);
    // In the showdown view seats 0 and 2 move 220 aside; otherwise the layout goes home.
    void changeComparePosition(int view, bool showdown);

    // Touch on the avatar or the owner frame: opens the information popup, or closes it.
    void HeadClick(hostkit::Ref* sender, hostkit::TouchPhase phase);

    bool isMaster() const { return owner_; }
    const std::string& getHeadPath() const { return headPath_; }
    size_t downloadsInFlight() const { return downloads_.inFlight(); }
    hostkit::Node* getSeatLayout() const { return layout_; }

private:
    std::string userId_;
    std::string ip_;
    std::string account_;
    std::string headPath_;
    AvatarDownloads downloads_;
    bool owner_ = false;
    hostkit::Point home_;

    // The avatar sprite as the layout made it, for a player whose own picture is not had.
    std::string layoutHead_;
    float layoutHeadScaleX_ = 1;
    float layoutHeadScaleY_ = 1;

    hostkit::Node* layout_ = nullptr;
    hostkit::Node* frame_ = nullptr;  // "biankuang"
    hostkit::Node* avatar_ = nullptr; // "touxiang"
    hostkit::Node* ready_ = nullptr;  // "zhunbei"
    hostkit::Text* name_ = nullptr;
    hostkit::BitmapText* score_ = nullptr; // "jifenshu"
    hostkit::Node* bubble_ = nullptr;      // "liaotian"
    hostkit::Text* bubbleText_ = nullptr;  // "hua"
    hostkit::Node* state_ = nullptr;       // "zhuangtai"
    hostkit::Node* record_ = nullptr;      // "RecordNode"
};

} // namespace GPoker
