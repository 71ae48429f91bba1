/*
 * Runs the scene that holds the hall panel or the table panel and watches the link and the
 * maintenance time. init reads the settings, onEnter installs the frame update and the ping
 * listener, and Start loads the layout and opens the hall. Opening the hall arms a first ping; its
 * event leads to sendPing, and then either onPingAnswer grades the delay or updateForWait gives up
 * and goes to the login scene. The ping signal and the loading picture are children of the running
 * scene and not of a panel, so they are found there by name and removed separately.
 */
#include "Scene/GameScene.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "Interface/RoomLogic.h"
#include "Scene/HallLayer.h"
#include "hostkit/base/Clock.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/ui/LayoutLoader.h"
#include "playerdb/cPlayer.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

const char* const kSendPingEvent = "SENDPING";
const int kHomeFirstFrame = 1;
const int kHomeLastFrame = 950;
const hostkit::Point kPingAtHall(35, 500);
const hostkit::Point kPingAtTable(30, 605);

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

hostkit::Scene* runningScene() {
    return hostkit::Director::get().runningScene();
}

std::string account() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    return p ? p->getAccount() : "";
}

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

void raise(const char* event) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::Value(0));
}

int intOf(const std::string& value) {
    return saturatedInt(value, 0);
}

// The group "GameState" of the cached resume answer's "RoomGameState"; null without one.
Levels* resumeState() {
    CCConfig* c = config();
    auto* answer = c ? dynamic_cast<sLevelManage*>(c->getResumeAnswer()) : nullptr;
    // Any link of this chain may be absent. The result belongs to the cached answer and must not
    // be used once that answer is dropped.
    LevelManage* state = answer ? answer->getLevels("RoomGameState") : nullptr;
    return state ? state->getLevels("GameState") : nullptr;
}

} // namespace

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // Gives back the reference that Start took.
    if (timeline_ != nullptr)
        timeline_->release();
    CloseHallLayer();
    // Gone with the scene at once: nothing of the table may outlive it.
    if (table_ != nullptr)
        remove(table_);
    table_ = nullptr;
}

bool GameScene::init() {
    if (!VX::VXScene::init())
        return false;
    hall_ = nullptr;
    table_ = nullptr;
    timeline_ = nullptr;
    if (!readMaintenanceTime())
        return false;
    readPingBounds();
    return true;
}

// The second load is tried only when the first fails; when both fail, so does init. A manifest
// without the Updatetime group still passes, with both texts empty.
bool GameScene::readMaintenanceTime() {
    LevelManage manifest;
    if (!manifest.loadScript2("Server.ini", true) && !manifest.loadScript2("Server.ini", false))
        return false;
    const Levels* group = manifest.getLevels("Updatetime");
    maintenanceTime_ = group ? group->getStrValue("time") : "";
    maintenanceText_ = group ? group->getStrValue("text") : "";
    // "year-month-day-hour-minute".
    std::string rest = maintenanceTime_;
    // Each jumpString takes the part before the next '-' off rest, so the calls must keep this
    // order. A value ending in -23-45 gives hour 23 and minute 45.
    year_ = intOf(jumpString(rest, '-'));
    month_ = intOf(jumpString(rest, '-'));
    day_ = intOf(jumpString(rest, '-'));
    hour_ = intOf(jumpString(rest, '-'));
    minute_ = intOf(rest);
    return true;
}

// onPingAnswer tests the bounds in the order ms0, ms1, ms2, so they have to be configured in
// rising order.
void GameScene::readPingBounds() {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    const Levels* ping = script ? script->getLevels("Ping") : nullptr;
    ms0_ = ping ? ping->getIntValue("ms0") : LEVELS_NO_VALUE;
    ms1_ = ping ? ping->getIntValue("ms1") : LEVELS_NO_VALUE;
    ms2_ = ping ? ping->getIntValue("ms2") : LEVELS_NO_VALUE;
}

void GameScene::onEnter() {
    VX::VXScene::onEnter();
    // The update and the listener both hold this scene's address, so onExit has to take both down.
    scheduleEveryFrame(kUpdateKey, [this](float dt) { update(dt); });
    sendPingListener_ = hostkit::Director::get().events().addCustomListener(
        kSendPingEvent, [this](hostkit::CustomEvent& event) { sendPing(&event); });
}

bool GameScene::Start() {
    homeRoot_ = hostkit::LayoutLoader::load("Home.csb");
    if (homeRoot_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    timeline_ = hostkit::LayoutLoader::loadTimeline("Home.csb");
    // stopAllActions makes the node drop the timeline, so the scene keeps a reference of its own
    // to be able to run it again.
    if (timeline_ != nullptr)
        timeline_->retain();
    playHomeAnimation();
    Singleton<DBConfig>::mSingleton->setDialogRoot(homeRoot_);
    add(homeRoot_);
    if (!initDialog()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    // A hall that cannot be opened is reported but does not stop the start.
    if (!OpenHallLayer())
        showInternalFault(__LINE__, __FILE__);
    const bool started = VX::VXScene::Start();
    listenHeat();
    // Armed before the first check, so a notice shown at once stops it as it stops a later one.
    scheduleEvery(
        kNowTimeKey, [this](float dt) { updateGetNowTime(dt); }, 60.0);
    // Checks at once, so that a notice already due does not wait for the first 60-second tick.
    getTimeNow();
    return started;
}

void GameScene::playHomeAnimation() {
    if (homeRoot_ == nullptr)
        return;
    homeRoot_->stopAllActions();
    if (timeline_ == nullptr)
        return;
    timeline_->play(kHomeFirstFrame, kHomeLastFrame, true);
    homeRoot_->run(timeline_);
}

int GameScene::initDialog() {
    return 1;
}

void GameScene::onExit() {
    VX::VXScene::onExit();
    unschedule(kUpdateKey);
    // The overlays hang on the running scene, so they are removed from it and would not go with
    // this one.
    hostkit::Scene* running = runningScene();
    ReconnectLoading::remove(running);
    LoadingLayer::removeLoading(running);
    unschedule(kShowTipKey);
    unschedule(kNowTimeKey);
    hostkit::Director::get().events().removeListener(sendPingListener_);
    sendPingListener_ = 0;
}

// GotyeAPI does its work inside mainLoop, so it needs this call on every frame.
void GameScene::update(float) {
    gotyeapi::GotyeAPI::get().mainLoop();
}

bool GameScene::InAnalogMessage(int result) {
    if (result == -1) {
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    }
    return true;
}

bool GameScene::ReturnToHall() {
    // A ping in flight went with a lost link: its wait would end the road back to the room.
    unschedule(kWaitKey);
    // Closing the hall also stops the background music, so it has to come before OpenHallLayer,
    // which starts the music again.
    CloseHallLayer();
    CloseGameLayer();
    OpenHallLayer();
    return true;
}

// --- the panels ---

int GameScene::OpenHallLayer() {
    if (hall_ != nullptr) {
        remove(hall_);
        hall_ = nullptr;
    }
    HallLayer* hall = hostkit::create<HallLayer>();
    // The old hall is already gone at this point, so a failure leaves hall_ null.
    if (hall == nullptr)
        return 0;
    hall_ = hall;
    hall->setTag(kHallTag);
    add(hall, 0);
    CommonAudio::playHomeBackground();
    if (hostkit::Scene* running = runningScene()) {
        // The old signal goes first, so there is one node of that name. The new one is grey until
        // an answer has been graded.
        running->removeByName(kPingName);
        if (hostkit::Sprite* signal = hostkit::Sprite::fromPicture("home/pingGray.png")) {
            signal->setPosition(kPingAtHall);
            running->add(signal, 0, kPingName);
        }
    }
    scheduleOnce(
        kSendKey, [this](float dt) { updateForSend(dt); }, kFirstPingDelay);
    return 1;
}

int GameScene::CloseHallLayer() {
    if (hall_ != nullptr) {
        remove(hall_);
        hall_ = nullptr;
    }
    CommonAudio::stopBackground(false);
    return 1;
}

// Opens a fresh table and, when a resume answer is cached, picks the game up from it. The result
// is 1 even when no table could be created; table_ is then null.
int GameScene::OpenGameLayer() {
    CloseGameLayer();
    Levels* resume = resumeState();
    if (resume != nullptr) {
        // Set before the table is created, so the round count is in place while GameLayer builds
        // its screen.
        if (cPlayer* p = Singleton<cPlayer>::mSingleton)
            p->setRoundALL(resume->getIntValue("RoundCount"));
    }
    if (GameLayer* table = hostkit::create<GameLayer>()) {
        table_ = table;
        table->setTag(kTableTag);
        add(table, 0);
    }
    // The table screen leaves a room it cannot play on entry and drops the answer with it.
    resume = resumeState();
    if (resume != nullptr) {
        config()->setResumedRound(resume->getIntValue("RoundIndex"));
        hostkit::Node* screen = table_ ? table_->childByName(GameLayer::kTableName) : nullptr;
        if (auto* game = dynamic_cast<GPoker::GameTableUI*>(screen))
            game->setIsInGame(true);
        // States 1 and 2 ask the server for the table's state and note that it was asked; any
        // other state asks for nothing.
        switch (resume->getIntValue("CurrGameState")) {
        case 1:
            raise("HallEvent.CREATE.LOADING");
            config()->Sends(MSG_RESUME_ARRANGING, account());
            RoomLogic::getSingletonPtr()->setTableStateAsked(true);
            break;
        case 2:
            config()->Sends(MSG_RESUME_SHOWDOWN, account());
            RoomLogic::getSingletonPtr()->setTableStateAsked(true);
            break;
        default:
            break;
        }
    }
    // Called directly and not through updateForSend, so a suspended ping does not hold this one
    // back.
    sendPing(nullptr);
    return 1;
}

int GameScene::CloseGameLayer() {
    if (table_ != nullptr) {
        // Table messages close the panel from inside their handlers (the player left, the room
        // was dissolved): the panel, its table screen and the screen's controller are freed at
        // the end of the frame, once that handler has returned, not under it.
        table_->retain();
        table_->autorelease();
        remove(table_);
        table_ = nullptr;
    }
    return 1;
}

// --- ping ---

void GameScene::updateForSend(float) {
    CCConfig* c = config();
    // While pings are suspended this one is dropped, and nothing here arms another.
    if (c != nullptr && !c->isPingSuspended())
        hostkit::Director::get().events().dispatchCustom(kSendPingEvent);
}

void GameScene::sendPing(hostkit::CustomEvent*) {
    CCConfig* c = config();
    if (c == nullptr)
        return;
    // The clock counts microseconds, hence the factor for nanoseconds. The stamp is taken before
    // the send, so the delay includes it; a newer ping overwrites the stamp.
    pingSentNanos_ = hostkit::Clock::get().now() * 1000;
    // A failed send arms no wait, since no answer can come.
    if (c->Sends(MSG_PING, account()) != 1)
        return;
    // A ping that follows an unanswered one keeps the first one's wait: the link re-arms the
    // ping every 15 s, so restarting the wait would never let it run out.
    if (!isScheduled(kWaitKey))
        scheduleOnce(
            kWaitKey, [this](float dt) { updateForWait(dt); }, kPingWait);
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->insert(MSG_PING_ANSWER, [this](sMap* packet) { return onPingAnswer(packet); });
}

// Runs when no answer came within kPingWait. The closing is recorded in the settings and the
// config before the switch to the login scene.
void GameScene::updateForWait(float) {
    hostkit::Settings::get().setBool("CloseSocket", true);
    hostkit::Settings::get().flush();
    config()->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

int GameScene::onPingAnswer(sMap* packet) {
    // Cancelled before the packet is parsed: even an unreadable answer shows that the link is
    // alive.
    unschedule(kWaitKey);
    hostkit::Scene* running = runningScene();
    LoadingLayer::removeLoading(running);
    int messageId = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::string name;
    std::unique_ptr<def> record(config()->getPack(packet, messageId, bodyType, name));
    // A missing record is an error only when the packet announced a body; an answer without one is
    // normal.
    if (record == nullptr && bodyType != packet::kNoBody)
        return -1;
    if (messageId != MSG_PING_ANSWER)
        return 1;
    const std::int64_t nanos = hostkit::Clock::get().now() * 1000 - pingSentNanos_;
    // Rounded to whole milliseconds: 250,400,000 ns become 250.
    const long long latency = std::llround(static_cast<double>(nanos) / 1000000.0);
    if (running != nullptr)
        running->removeByName(kPingName);
    // The bounds are inclusive. With 100, 200 and 400, a delay of 100 is green, 150 yellow, 300
    // red, and 401 leaves the table when the running scene is the game scene. setFastPing(true)
    // goes with the slow red band, not with a good link.
    if (latency <= ms0_) {
        config()->setFastPing(false);
        showPingPicture("home/pingGreen.png", latency);
    } else if (latency <= ms1_) {
        config()->setFastPing(false);
        showPingPicture("home/pingYellow.png", latency);
    } else if (latency <= ms2_) {
        config()->setFastPing(true);
        LoadingLayer::createLoading(running, "loading", "loading.png");
        // The loading picture stays for 3 seconds unless another answer removes it sooner. The
        // running scene is looked up again then, because it may have changed meanwhile.
        scheduleOnce(
            kSlowTipKey,
            [](float) {
                hostkit::Scene* now = runningScene();
                LoadingLayer::removeLoading(now);
                TipHelper::PopTip(text("NO_23"), now);
            },
            3.0);
        showPingPicture("home/pingRed.png", latency);
        // Looked up by name, since showPingPicture may have added nothing.
        if (hostkit::Node* signal = running ? running->childByName(kPingName) : nullptr)
            signal->run(hostkit::blink(30.0, 30));
    } else if (running != nullptr && running->tag() == CCSceneList::kGameSceneTag) {
        // Too slow to play on: the table is left locally and the hall comes back.
        ReturnToHall();
    }
    return 1;
}

// Adds the signal without removing an earlier one, which the caller must have done. The delay is
// written beside it only while the hall is open; with neither panel nothing is shown.
void GameScene::showPingPicture(const std::string& picture, long long latency) {
    hostkit::Scene* running = runningScene();
    if (running == nullptr || (hall_ == nullptr && table_ == nullptr))
        return;
    hostkit::Sprite* signal = hostkit::Sprite::fromPicture(picture);
    if (signal == nullptr)
        return;
    if (hall_ != nullptr) {
        signal->setPosition(kPingAtHall);
        if (hostkit::Label* label =
                hostkit::Label::withTtf(std::to_string(latency) + "ms", "fnt/1000.TTF", 24)) {
            label->setPosition(65, 15);
            signal->add(label);
        }
    } else {
        signal->setPosition(kPingAtTable);
    }
    running->add(signal, 0, kPingName);
}

// --- maintenance notice ---

void GameScene::getTimeNow() {
    const std::time_t seconds =
        static_cast<std::time_t>(hostkit::Clock::get().wallNow() / hostkit::kMicrosPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return;
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The time is the device's
    // local time.
    if (local.tm_year + 1900 != year_ || local.tm_mon + 1 != month_ || local.tm_mday != day_)
        return;
    const int h = local.tm_hour;
    const int m = local.tm_min;
    // True within 30 minutes before or after the set time, also across an hour boundary. For 14:10
    // at 13:50 the second test gives 10 + 60 - 50 = 20; for 14:50 at 15:15 the third gives 15 + 60
    // - 50 = 25.
    const bool near = (hour_ == h && std::abs(minute_ - m) <= 30) ||
                      (hour_ == h + 1 && minute_ + 60 - m <= 30) ||
                      (h == hour_ + 1 && m + 60 - minute_ <= 30);
    if (!near)
        return;
    // The minute check has done its job; from here the notice repeats every 300 seconds until the
    // scene exits.
    unschedule(kNowTimeKey);
    showMaintenancePrompt();
    scheduleEvery(
        kShowTipKey, [this](float dt) { updateShowTip(dt); }, 300.0);
}

void GameScene::updateGetNowTime(float) {
    getTimeNow();
}

void GameScene::updateShowTip(float) {
    showMaintenancePrompt();
}

void GameScene::showMaintenancePrompt() {
    if (GamePromptLayer* prompt = GamePromptLayer::createWithOne())
        prompt->showPrompt(maintenanceText_);
}
