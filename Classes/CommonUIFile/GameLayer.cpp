/*
 * Fills the room screen with its fixed texts, horse card, network icon and battery bar, then
 * starts the table screen inside it. init finds root_ and panel_ first, because the helpers look
 * up or attach their nodes there. Later changes arrive by two routes: a repeating timer refreshes
 * battery and network, and two events update the round counter and show or hide it. A failed
 * layout load stops init, while a missing node in the panel just leaves its part out.
 */
#include "CommonUIFile/GameLayer.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/UIEventName.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <climits>

namespace {

const char* const kLayout = "Game.csb";
const char* const kFont = "fnt/1000.TTF";
const float kFontSize = 26;
const hostkit::Point kNetStatusAt(128, 605);
const hostkit::Point kBatteryFrameAt(75, 605);
const hostkit::Point kBatteryBarAt(74, 605);
const int kNetStatusZ = 9999;

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

// The own seat record in a table of the seat registry, or null.
Levels* ownRecord(LevelManage* table) {
    // Seat records are keyed by the player's account.
    cPlayer* p = player();
    return p != nullptr && table != nullptr ? table->getLevels(p->getAccount()) : nullptr;
}

// The picture of the horse card of that suit and point; "" when none. A value outside the
// card code range names no card.
std::string horsePicture(int suit, int point) {
    // The range test must come before the casts: a value such as 260 would shrink to 4 in a char
    // and name a different card.
    if (suit < CHAR_MIN || suit > CHAR_MAX || point < CHAR_MIN || point > CHAR_MAX)
        return "";
    return RoomLogic::getSingletonPtr()->getHorseInfo(static_cast<char>(suit),
                                                      static_cast<char>(point));
}

std::string baseName(const std::string& path) {
    // "a/b.png" gives "b.png"; a path without a slash is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() = default;

bool GameLayer::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root_ = hostkit::LayoutLoader::load(kLayout);
    if (root_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root_);
    panel_ = root_->findByName("base");

    hostkit::Node* counter = panel_ ? panel_->findByName("jushu") : nullptr;
    // The counter stays hidden until refreshRoomNum shows it with a number.
    if (counter != nullptr)
        counter->setVisible(false);
    hostkit::Node* roomText = panel_ ? panel_->findByName("fangjianhao") : nullptr;
    // The cast yields null for a missing node as well as for one of another type, so this single
    // test covers both.
    if (auto* number =
            dynamic_cast<hostkit::Text*>(roomText ? roomText->findByName("hao") : nullptr))
        number->setText(player() ? player()->getRoomNumber() : "");
    showHorseCard();

    addInfoText(convertToChinese("模式:"), 40, 100);
    addInfoText(std::to_string(RoomLogic::getSingletonPtr()->getGameMode()) + "人", 110, 100);
    addInfoText(convertToChinese("局数:"), 40, 60);
    addInfoText(std::to_string(player() ? player()->getRoundALL() : 0) + "局", 110, 60);

    showNetState();
    showBattery();
    // The table screen starts last, when showHorseCard has already stored the card's picture name
    // in the player.
    initJoinGame();
    return true;
}

void GameLayer::showHorseCard() {
    cPlayer* p = player();
    cPlayer::SeatManager* seats = p ? p->getSeats() : nullptr;
    // A record can be found only when the player and the seats both exist. That is why the copy
    // table can be fetched through seats further down after testing own alone.
    Levels* own = ownRecord(seats ? seats->getTable() : nullptr);
    // A record without "Master" counts as the owner's.
    const bool owner = own != nullptr && own->getStrValue("Master") != "false";
    CCConfig* config = Singleton<CCConfig>::mSingleton;

    std::string picture;
    // The configured choice is used when the player is the owner, there is no resume answer and
    // the horse switch is on. If one of these fails, the seat's copy record is tried instead, and
    // it counts only with "SelectHorse" above 0.
    if (owner && config != nullptr && config->getResumeAnswer() == nullptr &&
        config->getHorseSwitch() != 0) {
        // The owner's own choice, as the create dialog left it.
        picture = horsePicture(config->getHorseSuit(), config->getHorsePoint());
    } else if (Levels* copy = own ? ownRecord(seats->getCopyTable()) : nullptr;
               copy != nullptr && copy->getIntValue("SelectHorse") > 0) {
        // The seat's card, only while the player still sits in the current table.
        picture = horsePicture(copy->getIntValue("HorseSuit"), copy->getIntValue("HorsePoint"));
    }

    // The node "mapai" is the caption itself and also the parent of the card image "pai". Each is
    // tested separately, so either can be missing.
    hostkit::Node* label = panel_ ? panel_->findByName("mapai") : nullptr;
    auto* title = dynamic_cast<hostkit::Text*>(label);
    auto* card = dynamic_cast<hostkit::Image*>(label ? label->findByName("pai") : nullptr);
    // A horse card the configuration has no picture for is shown as none, and no stale name
    // of an earlier room is left for the cards to be marked by.
    if (picture.empty()) {
        if (title != nullptr)
            title->setText("");
        if (card != nullptr)
            card->setVisible(false);
        if (p != nullptr)
            p->setHorseCard("");
        return;
    }
    if (card != nullptr) {
        card->loadPicture(picture);
        card->setVisible(true);
    }
    if (title != nullptr)
        title->setText(convertToChinese("马牌:"));
    // The player gets the bare file name, without the folder that loadPicture needed.
    if (p != nullptr)
        p->setHorseCard(baseName(picture));
}

void GameLayer::addInfoText(const std::string& text, float x, float y) {
    // The text hangs on root_, so this may run only after init has loaded the layout.
    if (hostkit::Label* label = hostkit::Label::withTtf(text, kFont, kFontSize)) {
        label->setPosition(x, y);
        root_->add(label, 0);
    }
}

void GameLayer::initJoinGame() {
    if (hostkit::Node* table = RoomLogic::getSingletonPtr()->startGameClient("GPoker"))
        add(table, 0, kTableName);
}

void GameLayer::showNetState() {
    if (root_ == nullptr)
        return;
    const char* picture = nullptr;
    switch (GetInfoAPI::getNetState()) {
    case 0:
    case 1:
        picture = "game/net1.png";
        break;
    case 2:
        picture = "game/Wifi.png";
        break;
    case 3:
        picture = "game/net.png";
        break;
    default:
        // An unknown state leaves before the icon is touched: an existing icon keeps its last
        // picture, and none is created.
        return;
    }
    // The first call creates the icon under this name and later calls just swap its picture, so
    // the repeated refresh does not pile up sprites.
    if (auto* icon = dynamic_cast<hostkit::Sprite*>(root_->childByName(kNetStatusName))) {
        icon->setPicture(picture);
        return;
    }
    if (hostkit::Sprite* icon = hostkit::Sprite::fromPicture(picture)) {
        icon->setPosition(kNetStatusAt);
        root_->add(icon, kNetStatusZ, kNetStatusName);
    }
}

void GameLayer::showBattery() {
    // battery_ doubles as the mark that the bar exists. A second call would otherwise add another
    // frame and bar.
    if (battery_ != nullptr || root_ == nullptr)
        return;
    const int level = GetInfoAPI::getBattery();
    if (hostkit::Sprite* frame = hostkit::Sprite::fromPicture("game/power01.png")) {
        frame->setPosition(kBatteryFrameAt);
        root_->add(frame, 1);
    }
    hostkit::Sprite* bar = hostkit::Sprite::fromPicture("game/power02.png");
    battery_ = bar ? hostkit::create<hostkit::ProgressNode>(bar) : nullptr;
    // Without a bar the timer below is not started, so the network icon gets no timed refresh
    // either.
    if (battery_ == nullptr)
        return;
    battery_->setKind(hostkit::ProgressNode::Kind::Bar);
    battery_->setMidpoint(hostkit::Point(0, 1));
    battery_->setBarChangeRate(hostkit::Point(1, 0));
    battery_->setPosition(kBatteryBarAt);
    battery_->setPercentage(static_cast<float>(level));
    root_->add(battery_, 2);
    scheduleEvery(
        kBatteryKey, [this](float dt) { updateBattery(dt); }, kBatteryInterval);
}

void GameLayer::updateBattery(float) {
    if (battery_ != nullptr)
        battery_->setPercentage(static_cast<float>(GetInfoAPI::getBattery()));
    // The network icon shares the battery timer and has none of its own.
    showNetState();
}

void GameLayer::showRoundCounter(const hostkit::Value& value, bool visible) {
    hostkit::Node* counter = panel_ ? panel_->findByName("jushu") : nullptr;
    if (counter == nullptr)
        return;
    // The number is written before the visibility changes, and also when the counter is being
    // hidden. A missing digits node does not keep the counter from being shown or hidden.
    if (auto* digits = dynamic_cast<hostkit::AtlasText*>(counter->findByName("shuzi")))
        digits->setText(std::to_string(value.at("gameNum").asInt()));
    counter->setVisible(visible);
}

void GameLayer::refreshRoomNum(const hostkit::Value& value) {
    showRoundCounter(value, true);
}

void GameLayer::resetRoomNum(const hostkit::Value& value) {
    showRoundCounter(value, false);
}

// Hands the text back unchanged, so the literals passed in reach the labels exactly as written in
// this source.
std::string GameLayer::convertToChinese(const std::string& text) {
    return text;
}

void GameLayer::BindEvent() {
    // The base version is called explicitly, since this override would otherwise replace its
    // bindings.
    VX::VXLayer::BindEvent();
    AddEventListener(CHANGE_GAME_NUM_EVENT,
                     [this](hostkit::Value value) { refreshRoomNum(value); });
    AddEventListener(RESET_GAME_NUM_EVENT, [this](hostkit::Value value) { resetRoomNum(value); });
}

void GameLayer::onEnter() {
    VX::VXLayer::onEnter();
}

void GameLayer::onExit() {
    VX::VXLayer::onExit();
    // The timer's callback holds a bare pointer to this layer, so it is stopped when the layer
    // leaves. showBattery is the one place that starts it.
    unschedule(kBatteryKey);
}
