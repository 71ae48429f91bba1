/*
 * Drives one seat of the table: it looks up named nodes in a layout it is handed and writes the
 * player's name, score, face, frame and signs into them. LoadComponet has to run first, because
 * the display methods work on the pointers it stores and skip those that are null. A face comes
 * from a stored file or a download, and both routes end in ShowHead. The account ties them
 * together: it finds the stored file and decides whether a finished download still belongs to the
 * seat.
 */
#include "GameTable/GPoker/PlayerUI.h"

#include "Basic/AvatarFile.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GameAudio.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <cstdlib>

namespace GPoker {

namespace {

constexpr const char* kOwnerFrame = "game/Avatarbox_1.png";
constexpr const char* kSeatFrame = "game/Avatarbox_2.png";
constexpr double kRecordFrameSeconds = 0.5;
constexpr float kCompareShift = 220;
const hostkit::Color3 kOfflineColour{128, 128, 128};
const hostkit::Color3 kOnlineColour{255, 255, 255};

// Seat pictures are image widgets in the layouts; a plain sprite serves as well.
void showPicture(hostkit::Node* node, const std::string& picture) {
    // A null node fails both casts, so callers need not check it.
    if (auto* image = dynamic_cast<hostkit::Image*>(node))
        image->loadPicture(picture);
    else if (auto* sprite = dynamic_cast<hostkit::Sprite*>(node))
        sprite->setPicture(picture);
}

// The starting score of every seat; 0 when the update scripts do not configure it.
int startingScore() {
    // Every step tolerates a null before it, so a missing database, block or group ends in the
    // same LEVELS_NO_VALUE test.
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* block = db ? db->getHttpUpAutoSpript("config") : nullptr;
    const Levels* group = block ? block->getLevels("config") : nullptr;
    const int value = group ? group->getIntValue("JiFen") : LEVELS_NO_VALUE;
    return value == LEVELS_NO_VALUE ? 0 : value;
}

} // namespace

PlayerUI::PlayerUI() = default;

PlayerUI::~PlayerUI() {
    // Before anything the pictures' callbacks would touch goes.
    downloads_.cancelAll();
}

PlayerUI* PlayerUI::create(const std::string& account) {
    auto* widget = hostkit::create<PlayerUI>(account);
    if (widget == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return nullptr;
    }
    widget->setIgnoresAnchor(false);
    return widget;
}

bool PlayerUI::init(const std::string& account) {
    if (!VX::VXLayer::init())
        return false;
    account_ = account;
    return true;
}

// Before LoadComponet has supplied a layout, only the widget itself changes.
void PlayerUI::setVisible(bool visible) {
    VX::VXLayer::setVisible(visible);
    if (layout_ != nullptr)
        layout_->setVisible(visible);
}

void PlayerUI::onEnter() {
    VX::VXLayer::onEnter();
}

void PlayerUI::LoadComponet(hostkit::Node* layout) {
    layout_ = layout;
    if (layout == nullptr)
        return;
    // The picture and scale are recorded before ShowHead changes either, so that setUserAccount
    // can put them back. Loading the same layout again after a face was shown would record that
    // face instead.
    if (auto* head = dynamic_cast<hostkit::Sprite*>(layout->findByName("Sprite"))) {
        layoutHead_ = head->pictureName();
        layoutHeadScaleX_ = head->scaleX();
        layoutHeadScaleY_ = head->scaleY();
    }
    frame_ = layout->childByName("biankuang");
    avatar_ = layout->childByName("touxiang");
    auto* frame = dynamic_cast<hostkit::Widget*>(frame_);
    auto* avatar = dynamic_cast<hostkit::Widget*>(avatar_);
    // Frame and face share one handler, and neither is wired unless both nodes are widgets.
    if (frame != nullptr && avatar != nullptr) {
        for (hostkit::Widget* touched : {frame, avatar}) {
            touched->setTouchEnabled(true);
            touched->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                HeadClick(sender, phase);
            });
        }
    }

    name_ = dynamic_cast<hostkit::Text*>(layout->childByName("name"));
    if (name_ != nullptr)
        name_->setText("");
    score_ = dynamic_cast<hostkit::BitmapText*>(layout->findByName("jifenshu"));
    if (score_ != nullptr)
        score_->setText("");

    ready_ = layout->childByName("zhunbei");
    if (ready_ != nullptr)
        ready_->setVisible(false);
    bubble_ = layout->findByName("liaotian");
    bubbleText_ = dynamic_cast<hostkit::Text*>(layout->findByName("hua"));
    state_ = layout->findByName("zhuangtai");
    if (state_ != nullptr)
        state_->setVisible(false);

    record_ = layout->childByName("RecordNode");
    if (record_ != nullptr) {
        // Three pictures at 0.5 s each make a loop of 1.5 s. It is started once here;
        // ShowRecordAction and HideRecordAction only switch the visibility of the node that holds
        // it.
        auto* animation = hostkit::create<hostkit::Animation>();
        auto* sprite = hostkit::Sprite::makeEmpty();
        if (animation != nullptr && sprite != nullptr) {
            for (int i = 1; i <= 3; ++i)
                animation->addPictureFrame(NKTFormat("game/playRecord%d.png", i));
            animation->setDelayPerFrame(kRecordFrameSeconds);
            const hostkit::Size size = record_->contentSize();
            sprite->setPosition(size.width / 2, size.height / 2);
            record_->add(sprite);
            sprite->run(hostkit::repeatForever(hostkit::animate(animation)));
        }
        record_->setVisible(false);
    }
}

void PlayerUI::setUserAccount(const std::string& account) {
    if (account == account_)
        return;
    // Set before the early return, so that a download still running for the previous player fails
    // the account test in SendHeadHttp.
    account_ = account;
    if (headPath_.empty())
        return;
    // The face shown is the last player's: the new one's picture may never come.
    headPath_.clear();
    auto* sprite = layout_ != nullptr
                       ? dynamic_cast<hostkit::Sprite*>(layout_->findByName("Sprite"))
                       : nullptr;
    // The scale goes back only together with the picture, since ShowHead fitted it to a picture of
    // another size.
    if (sprite != nullptr && !layoutHead_.empty() && sprite->setPicture(layoutHead_))
        sprite->setScale(layoutHeadScaleX_, layoutHeadScaleY_);
}

void PlayerUI::ShowUserName(const std::string& name) {
    if (name_ != nullptr)
        name_->setText(tool::getReallyString(name));
}

void PlayerUI::ShowUserMoney(int money) {
    if (score_ != nullptr)
        score_->setText(NKTFormat("%d", money));
}

// The argument is the total to show, not a difference: with 100 on the seat, passing 30 leaves 30.
void PlayerUI::AddUserMoney(int money) {
    ShowUserMoney(money);
}

// Reads the number back from the label, so the empty text set by LoadComponet counts as 0.
int PlayerUI::GetUserMoney() const {
    return score_ != nullptr ? std::atoi(score_->text().c_str()) : 0;
}

void PlayerUI::ClearUserMoney() {
    ShowUserMoney(startingScore());
}

void PlayerUI::ShowHead(const std::string& path) {
    // Kept even when the picture cannot be shown; setUserAccount and HeadClick both use it.
    headPath_ = path;
    auto* sprite = layout_ != nullptr
                       ? dynamic_cast<hostkit::Sprite*>(layout_->findByName("Sprite"))
                       : nullptr;
    if (sprite == nullptr || !sprite->setPicture(path))
        return;
    // Measured after the new picture is set, and checked for zero before dividing. Each axis is
    // fitted on its own: a 200 by 100 picture in a 100 by 100 avatar gets scales 0.5 and 1, so
    // proportions may change.
    const hostkit::Size picture = sprite->contentSize();
    if (avatar_ == nullptr || picture.width <= 0 || picture.height <= 0)
        return;
    const hostkit::Size frame = avatar_->contentSize();
    sprite->setScale(frame.width / picture.width, frame.height / picture.height);
}

void PlayerUI::SetHeadHttp(const std::string& url) {
    // While a resume answer is held, the url is ignored and nothing is downloaded; without a
    // stored file the current face stays.
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config != nullptr && config->getResumeAnswer() != nullptr) {
        // Back in a running room: the picture fetched when the player first sat is still here.
        const std::string stored = AvatarFile::pathFor(account_);
        if (!stored.empty())
            ShowHead(stored);
        return;
    }
    SendHeadHttp(account_, url);
}

void PlayerUI::SendHeadHttp(const std::string& account, const std::string& url) {
    // Nothing is fetched for an account that cannot name a file or an address not http(s).
    // A picture arriving after the seat went to another player is not that player's face.
    downloads_.fetch(account, url, [this, account](const std::string& path) {
        if (account == account_)
            ShowHead(path);
    });
}

// The two signs exclude each other: passing false brings up the state sign with the picture it
// last had.
void PlayerUI::ShowReady(bool ready) {
    if (ready_ != nullptr)
        ready_->setVisible(ready);
    if (state_ != nullptr)
        state_->setVisible(!ready);
}

void PlayerUI::ShowMaster(bool master) {
    // HeadClick reads this flag to decide whether missing details may be filled in from the local
    // player.
    owner_ = master;
    showPicture(frame_, master ? kOwnerFrame : kSeatFrame);
}

// Clears the offline grey first, whatever the state, so a caller that wants both must grey the
// seat afterwards. State 0 hides the sign; 3 shows "game/State_03.png".
void PlayerUI::ShowState(int state) {
    setOutlineShow(false);
    if (state_ == nullptr)
        return;
    if (state == 0) {
        state_->setVisible(false);
        return;
    }
    if (ready_ != nullptr)
        ready_->setVisible(false);
    state_->setVisible(true);
    showPicture(state_, NKTFormat("game/State_%02d.png", state));
}

void PlayerUI::setOutlineShow(bool offline) {
    if (hostkit::Node* sprite = layout_ ? layout_->findByName("Sprite") : nullptr)
        sprite->setColor(offline ? kOfflineColour : kOnlineColour);
}

void PlayerUI::ShowChatWord(int chatId) {
    if (bubble_ == nullptr)
        return;
    // A new phrase replaces the one still on show, whose fade would otherwise hide it early.
    bubble_->stopAllActions();
    if (chatId == 0) {
        bubble_->setVisible(false);
        return;
    }
    bubble_->setVisible(true);
    if (bubbleText_ != nullptr) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        // The text is set before the bubble is sized, because the width follows it: a text 120
        // wide gives a bubble of 170.
        bubbleText_->setText(db ? db->getText2(NKTFormat("CHAT_%d", chatId), "Text_China") : "");
        bubble_->setContentSize(
            hostkit::Size(bubbleText_->contentSize().width + 50, bubble_->contentSize().height));
    }
    // On show for 2.1 s in all, then hidden, which is why each new phrase must make the bubble
    // visible again.
    bubble_->run(hostkit::sequence(
        {hostkit::fadeIn(0.1), hostkit::delayFor(1.5), hostkit::fadeOut(0.5), hostkit::hide()}));
    GameAudio::playChatSound(chatId);
}

void PlayerUI::ShowRecordAction() {
    if (record_ != nullptr && !record_->isVisible())
        record_->setVisible(true);
}

void PlayerUI::HideRecordAction() {
    if (record_ != nullptr && record_->isVisible())
        record_->setVisible(false);
}

// Leaves home_ alone, so the next changeComparePosition still works from the old home.
void PlayerUI::setPosionOk(const hostkit::Point& pos) {
    if (layout_ != nullptr)
        layout_->setPosition(pos);
}

void PlayerUI::changeComparePosition(int view, bool showdown) {
    if (layout_ == nullptr)
        return;
    // Positions are computed from home_, not from the current place, so repeated calls do not add
    // up: with home x 500, view 0 stands at 280 after one call or several. Views other than 0 and
    // 2 do not move for the showdown.
    if (!showdown) {
        layout_->setPosition(home_);
    } else if (view == 0) {
        layout_->setPosition(home_.x - kCompareShift, home_.y);
    } else if (view == 2) {
        layout_->setPosition(home_.x + kCompareShift, home_.y);
    }
}

void PlayerUI::HeadClick(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    hostkit::Node* parent = this->parent();
    if (parent == nullptr)
        return;
    // The popup hangs on the parent under one fixed name, so a second click closes it, and seats
    // with the same parent share a single popup.
    if (auto* open = dynamic_cast<GPokerPlayerInfoLayer*>(parent->childByName(kInfoLayerName))) {
        open->onClose(nullptr);
        return;
    }
    if (owner_) {
        // The owner's seat record may lack them: the owner is then the player on this device.
        cPlayer* p = Singleton<cPlayer>::mSingleton;
        // One character or none counts as missing; what is filled in stays in the member for later
        // clicks.
        if (p != nullptr && userId_.size() < 2)
            userId_ = p->getUserId();
        if (p != nullptr && ip_.size() < 2)
            ip_ = p->getAddress();
    }
    auto* popup = hostkit::create<GPokerPlayerInfoLayer>();
    if (popup == nullptr)
        return;
    popup->refreshData(name_ ? name_->text() : "", userId_, ip_, headPath_);
    parent->add(popup, kInfoLayerZ, kInfoLayerName);
}

} // namespace GPoker
