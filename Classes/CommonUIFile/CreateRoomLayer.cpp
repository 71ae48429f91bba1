/*
 * Lets the player pick a round count and a horse card, shows the price from the config script and
 * starts the creation of a room. A round or card choice goes to RoomLogic at once; CreateRoom
 * checks the funds, copies the settings to RoomLogic and CCConfig and then uses the current game
 * server, connects to the only one listed, or sends a request for one. The methods at the end
 * handle the answers. setRoomMode does not redraw the price, so it has to be called before onEnter
 * reads the mode.
 */
#include "CommonUIFile/CreateRoomLayer.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/DialogClose.h"
#include "CommonUIFile/GameHorseSelect.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/RoomEntry.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "Interface/RoomLogic.h"
#include "hostkit/files/Settings.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

namespace {

// Names of the round buttons in the layout; the position here is the index kept in selected_.
const char* const kRoundNames[3] = {"10", "20", "30"};
// The normal picture of each round button, by the selected index: the selected one "_01".
const char* const kRoundPictures[3][3] = {
    {"home/Round_10_01.png", "home/Round_20_02.png", "home/Round_30_02.png"},
    {"home/Round_10_02.png", "home/Round_20_01.png", "home/Round_30_02.png"},
    {"home/Round_10_02.png", "home/Round_20_02.png", "home/Round_30_01.png"},
};

// Dereferenced without a check, so RoomLogic has to exist before this dialog is constructed.
RoomLogic& logic() {
    return *RoomLogic::getSingletonPtr();
}

std::string text(const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

LevelManage* configScript() {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getHttpUpAutoSpript("config") : nullptr;
}

} // namespace

CreateRoomLayer::CreateRoomLayer() {
    // A stored point of 0 falls back to 10, which CreateRoom passes on when no card is picked.
    const int point = logic().getHorsePoint();
    horsePoint_ = point != 0 ? point : 10;
}

CreateRoomLayer::~CreateRoomLayer() = default;

bool CreateRoomLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load("Home02.csb");
    if (root == nullptr)
        return true;
    add(root);
    panel_ = root->findByName("base");
    if (panel_ == nullptr)
        return true;
    if (auto* close = dynamic_cast<hostkit::Button*>(panel_->findByName("guanbi"))) {
        close->setPressedZoom(true);
        close->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Close(sender, phase); });
    }
    if (auto* create = dynamic_cast<hostkit::Button*>(panel_->findByName("queding"))) {
        create->setPressedZoom(true);
        create->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { CreateRoom(sender, phase); });
    }
    for (size_t i = 0; i < rounds_.size(); ++i) {
        rounds_[i] = dynamic_cast<hostkit::Button*>(panel_->findByName(kRoundNames[i]));
        if (rounds_[i] != nullptr)
            rounds_[i]->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                SelectCard(sender, phase);
            });
    }
    // A part missing from the layout leaves its pointer null; the label setters, the horse code
    // and toast test for that, so the rest of the dialog keeps working.
    tipParent_ = panel_->findByName("kaifangtanchuang");
    if (tipParent_ != nullptr) {
        cardCost_ = dynamic_cast<hostkit::BitmapText*>(tipParent_->findByName("fangka"));
        goldCost_ = dynamic_cast<hostkit::BitmapText*>(tipParent_->findByName("youxibi"));
        horseBox_ = dynamic_cast<hostkit::CheckBox*>(tipParent_->childByTag(kHorseBoxTag));
    }
    if (horseBox_ != nullptr) {
        horseBox_->setStateHandler([this](hostkit::Ref* sender, hostkit::CheckEvent event) {
            selectHorse(sender, event);
        });
        // The layout's own tick is the starting value, which setRoomMode may override.
        horseOn_ = horseBox_->isSelected();
        horsePicture_ = dynamic_cast<hostkit::Image*>(horseBox_->findByName("Image_9"));
    }
    if (horsePicture_ != nullptr) {
        horsePicture_->setTouchEnabled(true);
        horsePicture_->setClickHandler([this](hostkit::Ref* sender) { horseClick(sender); });
        const std::string picture = logic().getHorseInfo(
            static_cast<char>(logic().GetHorseSuit()), static_cast<char>(logic().getHorsePoint()));
        // An empty path keeps the picture that came with the layout.
        if (!picture.empty())
            horsePicture_->loadPicture(picture);
    }
    CommonAudio::playWindowSound();
    return true;
}

// Modes 2 and 3 force the horse off and mode 4 forces it on; any other mode leaves the box as it
// is. horseOn_ is set by hand, so it is right even without a box and does not depend on
// setSelected calling the state handler.
void CreateRoomLayer::setRoomMode(int mode) {
    roomMode_ = mode;
    if (mode == 2 || mode == 3) {
        if (horseBox_ != nullptr)
            horseBox_->setSelected(false);
        horseOn_ = false;
    } else if (mode == 4) {
        if (horseBox_ != nullptr)
            horseBox_->setSelected(true);
        horseOn_ = true;
    }
}

void CreateRoomLayer::onEnter() {
    VX::VXLayer::onEnter();
    // Stores the preset selection even if the player never taps a round, so RoomLogic does not
    // keep one from an earlier dialog.
    SaveCurSelect();
    RefreshSelect();
    DialogClose::open(panel_);
    AddEventListener("HORSE.EVENT", [this](hostkit::Value value) { getHorseInfo(value); });
}

// The mode number selects the price group: mode 2 reads "config2". Null when the script is not
// there, so callers test the result.
const Levels* CreateRoomLayer::modeGroup() const {
    LevelManage* script = configScript();
    return script ? script->getLevels("config" + std::to_string(roomMode_)) : nullptr;
}

void CreateRoomLayer::Close(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // The layer is removed by a timer after kDelay, which leaves the shrink time to play; a false
    // answer schedules nothing.
    if (DialogClose::shrink(panel_))
        scheduleOnce(
            DialogClose::kTimer, [this](float dt) { updateForClose(dt); }, DialogClose::kDelay);
}

void CreateRoomLayer::updateForClose(float) {
    removeFromParent();
}

void CreateRoomLayer::SelectCard(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* button = dynamic_cast<hostkit::Node*>(sender);
    const std::string name = button ? button->name() : "";
    // Any name other than "20" or "30" counts as the first round.
    int index = 0;
    if (name == "20")
        index = 1;
    else if (name == "30")
        index = 2;
    // Tapping the selected round again has no effect beyond the click sound.
    if (index == selected_)
        return;
    selected_ = index;
    SaveCurSelect();
    RefreshSelect();
}

void CreateRoomLayer::SaveCurSelect() {
    logic().setSelect(selected_);
}

void CreateRoomLayer::RefreshSelect() {
    // Uses row selected_ of the picture table: with index 1 the middle button gets its "_01"
    // picture and the other two their "_02".
    for (size_t i = 0; i < rounds_.size(); ++i)
        if (rounds_[i] != nullptr)
            rounds_[i]->setNormalPicture(kRoundPictures[selected_][i]);
    refreshCost();
}

void CreateRoomLayer::refreshCost() {
    // Without the mode's prices nothing is shown (and nothing can be created).
    const Levels* group = modeGroup();
    if (group == nullptr)
        return;
    // Config keys count from 1 and indices from 0, so index 1 reads "NeedCard2". If that gave 2
    // cards at a rate of 10, the labels would show 2 and 20.
    const int need = group->getIntValue("NeedCard" + std::to_string(selected_ + 1));
    const int rate = group->getIntValue("oneCard2Gold");
    SetCard(need);
    SetMoney(need * rate);
}

void CreateRoomLayer::SetCard(int value) {
    if (cardCost_ != nullptr)
        cardCost_->setText(std::to_string(value));
}

void CreateRoomLayer::SetMoney(int value) {
    if (goldCost_ != nullptr)
        goldCost_->setText(std::to_string(value));
}

// Writes the player's holdings into the same two labels that refreshCost fills with the price, so
// whichever runs last is what shows. Without a player both read 0.
void CreateRoomLayer::LoadAllData() {
    int gold = 0;
    int cards = 0;
    if (cPlayer* p = Singleton<cPlayer>::mSingleton)
        p->getMoney(gold, cards);
    SetCard(cards);
    SetMoney(gold);
}

void CreateRoomLayer::AddCard(hostkit::Ref*, hostkit::TouchPhase) {}

void CreateRoomLayer::AddMoney(hostkit::Ref*, hostkit::TouchPhase) {}

void CreateRoomLayer::selectHorse(hostkit::Ref*, hostkit::CheckEvent event) {
    horseOn_ = event == hostkit::CheckEvent::Selected;
}

void CreateRoomLayer::horseClick(hostkit::Ref*) {
    if (!horseOn_)
        return;
    if (picker_ != nullptr)
        picker_->removeFromParent();
    picker_ = GameHorseSelect::create();
    if (picker_ != nullptr)
        add(picker_);
}

// The value has to carry suit, point and iCard. They are kept here for CreateRoom and stored in
// RoomLogic right away, from where a dialog opened later takes its point and picture.
void CreateRoomLayer::getHorseInfo(const hostkit::Value& value) {
    horseSuit_ = value.at("suit").asInt();
    horsePoint_ = value.at("point").asInt();
    horseCard_ = value.at("iCard").asInt();
    logic().setHorseSuit(horseSuit_);
    logic().setHorsePoint(horsePoint_);
    logic().setHorseSelect(horseCard_);
    LevelManage* script = configScript();
    // Looks through "Card1" to "Card3" for the same suit and point; without a match the old
    // picture stays.
    for (int i = 1; i <= 3 && script != nullptr; ++i) {
        const Levels* card = script->getLevels("Card" + std::to_string(i));
        if (card != nullptr && horsePicture_ != nullptr &&
            card->getIntValue("HorseSuit") == horseSuit_ &&
            card->getIntValue("HorsePoint") == horsePoint_)
            horsePicture_->loadPicture(card->getStrValue("path"));
    }
}

void CreateRoomLayer::CreateRoom(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playClickTrueEffect();
    // Group, player and link are fetched before anything is changed, so a missing one ends the tap
    // with no setting touched.
    const Levels* group = roomMode_ > 0 ? modeGroup() : nullptr;
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    if (group == nullptr || p == nullptr || link == nullptr)
        return;
    const std::string choice = std::to_string(selected_ + 1);
    const int rounds = group->getIntValue("Round" + choice);
    p->setRoundALL(rounds);

    int gold = 0;
    int cards = 0;
    p->getMoney(gold, cards);
    const int need = group->getIntValue("NeedCard" + choice);
    // Gold can make up for missing cards at this rate. With a price of 3 cards, a rate of 10, 1
    // card and 20 gold, the sum 20 + 10 reaches 30 and the room may be created; with 19 gold it is
    // 29 and the prompt appears.
    const int rate = group->getIntValue("oneCard2Gold");
    // The client only checks; the server charges.
    if (cards < need && gold + cards * rate < need * rate) {
        if (GamePromptLayer* prompt = GamePromptLayer::createWithOne())
            prompt->showPrompt(text("NO_9"));
        return;
    }

    RoomLogic& room = logic();
    // Horse suit, point and switch go to RoomLogic and to the link alike; a change here must keep
    // the two in step.
    room.setCurSelMode(roomMode_);
    room.setGameMode(roomMode_);
    room.SetGameBoard(rounds);
    room.setIsHorse(horseOn_ ? 1 : 0);
    room.setHorseSuit(horseSuit_);
    room.setHorsePoint(horsePoint_);
    link->setHorseSuit(horseSuit_);
    link->setHorsePoint(horsePoint_);
    link->setHorseSwitch(horseOn_ ? 1 : 0);

    // The server type counts modes from 0: mode 2 gives "G13_Corvell_1".
    const std::string gameType = "G13_Corvell_" + std::to_string(roomMode_ - 1);
    Levels* entry = link->getGameSrvIPDate(gameType);
    if (entry == nullptr)
        return;
    // From here the overlay is up. A path that ends without a request has to take it down itself,
    // as the failed connect and the missing template do; after a request the answer methods see to
    // it on failure.
    RoomEntry::raise("HallEvent.CREATE.LOADING");

    const Levels* current = link->getCurrentGameSrv();
    // The current server already has the wanted type, so no new connection is made.
    if (current != nullptr && current->getStrValue("GameType") == entry->getStrValue("GameType")) {
        room.landGameSrv();
        return;
    }
    // With one listed server there is nothing to choose and the client connects directly; any
    // other count goes on to the request below.
    if (link->getGameSrvEntryCount() == 1) {
        if (!RoomEntry::connectToServer(entry)) {
            RoomEntry::raise("HallEvent.REMOVE.LOADING");
            return;
        }
        // Set only after the connect has succeeded, and before InGameSrv runs.
        room.SetGameSrvConnect(true);
        room.InGameSrv();
        return;
    }
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoC() : nullptr;
    Levels* ask = templates ? templates->getLevels("GameType") : nullptr;
    if (ask == nullptr) {
        // Nothing is sent, so nothing would ever take the overlay down.
        RoomEntry::raise("HallEvent.REMOVE.LOADING");
        return;
    }
    // The type is written into the template for modes 2 to 4; another mode sends the template as
    // it stands.
    if (roomMode_ >= 2 && roomMode_ <= 4) {
        room.setCurSelMode(roomMode_);
        ask->changeStrValue("GameType", gameType);
    }
    link->Sends(ask, MSG_CREATE_SERVER, p->getAccount());
}

// Gives up and returns to the login scene. The close is marked as requested before the scene
// changes, so that the end of the connection is not taken for a drop.
void CreateRoomLayer::updateForWait(float) {
    hostkit::Settings& settings = hostkit::Settings::get();
    settings.setBool("CloseSocket", true);
    settings.flush();
    if (CCConfig* link = Singleton<CCConfig>::mSingleton)
        link->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void CreateRoomLayer::toast(const char* key) {
    // Falls back to the layer itself when the layout has no tip panel, so the message has a parent
    // either way.
    TipHelper::PopTipLayout(text(key), tipParent_ != nullptr ? tipParent_ : this);
}

// Like the other answer methods it cancels kWaitTimer whatever the outcome. The overlay is taken
// down here only on failure, when the player stays in the hall; the result is 1 both ways.
int CreateRoomLayer::InGameRoom(Levels* room) {
    unschedule(kWaitTimer);
    if (!RoomEntry::enterCreatedRoom(room)) {
        RoomEntry::raise("HallEvent.REMOVE.LOADING");
        return 1;
    }
    // Removes the hall and this dialog with it.
    RoomEntry::openTable();
    return 1;
}

// Takes the same course as InGameRoom but starts from a list of seats. openTable has to stay the
// last step, because it removes this dialog.
int CreateRoomLayer::InJoinGameRoom(LevelManage* seats) {
    unschedule(kWaitTimer);
    if (!RoomEntry::enterJoinedRoom(seats)) {
        RoomEntry::raise("HallEvent.REMOVE.LOADING");
        return 1;
    }
    RoomEntry::openTable();
    return 1;
}

// An id other than these three shows no message, yet the overlay still comes down.
int CreateRoomLayer::CreateRoomError(int id) {
    unschedule(kWaitTimer);
    if (id == MSG_CREATE_ROOM_REFUSED)
        toast("NO_7");
    else if (id == MSG_CREATE_ROOM_BUSY)
        toast("NO_4");
    else if (id == MSG_CREATE_ROOM_NO_CARDS)
        toast("NO_9");
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    return 1;
}

int CreateRoomLayer::JoinGameRoomError(int id) {
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    unschedule(kWaitTimer);
    // A missing server and a missing room share one text. These tips hang on the layer itself, not
    // on tipParent_ as those from toast do.
    if (id == MSG_JOIN_SERVER_NONE || id == MSG_JOIN_ROOM_NOT_FOUND)
        TipHelper::PopTip(text("NO_3"), this);
    else if (id == MSG_JOIN_ROOM_REFUSED)
        TipHelper::PopTip(text("Error_3"), this);
    return 1;
}

// MSG_LOGIN_REFUSED_QUIT is the one answer that leaves for the login scene, with the close marked
// as requested first, as in updateForWait. The two other ids tested here show a message, and an id
// that matches none only takes the overlay down.
int CreateRoomLayer::ConnectRoom(int id) {
    unschedule(kWaitTimer);
    if (id == MSG_CREATE_SERVER_NONE) {
        toast("NO_4");
    } else if (id == MSG_LOGIN_REFUSED_QUIT) {
        if (CCConfig* link = Singleton<CCConfig>::mSingleton)
            link->setRequestedClose(true);
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    } else if (id == MSG_LOGIN_REFUSED) {
        toast("NO_6");
    }
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    return 1;
}
