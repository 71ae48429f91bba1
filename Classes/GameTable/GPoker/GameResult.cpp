/*
 * Builds and drives the panel that closes a round. init() loads the layout, keeps pointers to its
 * title, round number and hide button, and shows one row per seat in the table;
 * SetGameResultData() then fills the rows from the score record and sets title and sound for the
 * own result, so it must come after init(). The record pointer is kept without ownership until
 * ConntinueNext() hands it to the final screen, so the record must still be alive then.
 */
#include "GameTable/GPoker/GameResult.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameAudio.h"
#include "GameTable/GPoker/ResultRows.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <algorithm>

namespace GPoker {

namespace {

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

std::string ownAccount() {
    cPlayer* p = player();
    return p ? p->getAccount() : std::string();
}

// Null without a player or a seat registry, which init() treats as no seats to show.
LevelManage* copySeats() {
    cPlayer::SeatManager* seats = player() ? player()->getSeats() : nullptr;
    return seats ? seats->getCopyTable() : nullptr;
}

} // namespace

GameResult::GameResult() = default;

GameResult::~GameResult() = default;

bool GameResult::init() {
    if (!VX::VXLayer::init())
        return false;
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    hostkit::Node* base = root->childByName("base");
    // A layout without this node still counts as loaded: the members stay null, and the methods
    // below test them before use.
    if (base == nullptr)
        return true;
    hideBtn_ = dynamic_cast<hostkit::Button*>(base->childByName("yingcang"));
    if (hideBtn_ != nullptr)
        hideBtn_->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { hideUI(sender, phase); });
    panel_ = base->childByName("fangjian UI");
    if (panel_ != nullptr) {
        hostkit::Node* round = panel_->childByName("jushu");
        roundText_ =
            dynamic_cast<hostkit::AtlasText*>(round ? round->childByName("shuzi") : nullptr);
        if (auto* next = dynamic_cast<hostkit::Button*>(panel_->childByName("queding"))) {
            next->setPressedZoom(true);
            next->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                ConntinueNext(sender, phase);
            });
        }
        title_ = dynamic_cast<hostkit::Image*>(panel_->childByName("biaoti"));
    }

    const int size = ResultRows::tableSize();
    if (size == LEVELS_NO_VALUE)
        return false;
    hostkit::Node* rows = panel_ ? panel_->childByName("ImagePanel") : nullptr;
    // Hide every row the layout has first, because the loop below shows rows but hides none.
    ResultRows::hideRows(rows, ResultRows::layoutRows());
    const float width = ResultRows::columnWidth(rows, size);
    const LevelManage* seats = copySeats();
    // The smaller of seats held and table size decides, with the size clamped to 0..kMaxRows:
    // three seats in a four-player room give three rows.
    const int shown = seats ? std::min<int>(static_cast<int>(seats->groups().size()),
                                            std::clamp(size, 0, ResultRows::kMaxRows))
                            : 0;
    for (int k = 1; k <= shown; ++k) {
        hostkit::Node* row = ResultRows::row(rows, k);
        if (row == nullptr)
            continue;
        row->setVisible(true);
        // Up to three players the rows are moved to centred places; a larger table keeps the
        // positions from the layout.
        if (size <= 3)
            ResultRows::centre(row, k, width);
    }
    return true;
}

void GameResult::SetGameResultData(def* record) {
    // Stored before any check, because ConntinueNext() needs the record even when no row can be
    // filled here.
    record_ = record;
    const int size = ResultRows::tableSize();
    const auto* all = dynamic_cast<const sLevelManage*>(record);
    hostkit::Node* rows = panel_ ? panel_->childByName("ImagePanel") : nullptr;
    if (size == LEVELS_NO_VALUE || all == nullptr)
        return;
    const std::string own = ownAccount();
    const int limit = std::clamp(size, 0, ResultRows::kMaxRows);
    int k = 0;
    for (const auto& entry : all->managers()) {
        if (k >= limit)
            break;
        const Levels* settle = entry.second ? entry.second->getLevels("SettlePoint") : nullptr;
        // Skipped before k is raised, so a player without a settlement leaves no empty row between
        // two others.
        if (settle == nullptr)
            continue;
        const std::string& account = entry.first;
        const int points = settle->getIntValue("PointAll");
        hostkit::Node* row = ResultRows::row(rows, ++k);
        if (row == nullptr)
            continue;
        ResultRows::showPoints(row, ResultRows::pointsText(points));
        ResultRows::showPlayer(row, account, settle->getStrValue("NickName"),
                               ResultRows::isOwner(account));
        const int times = settle->getIntValue("KillOthersTimes");
        // The name field is compared with the account, not with the nickname shown on the row.
        if (settle->getStrValue("KillOthersName") == account && times > 0)
            addSweepBadge(row, times);
        if (account == own && title_ != nullptr) {
            // A round total of 0 counts as a defeat: 0 shows the failure title, 1 the victory
            // title.
            if (points < 1) {
                GameAudio::playGameDefeat();
                title_->loadPicture("game/Failure.png");
            } else {
                GameAudio::playGameWin();
                title_->loadPicture("game/Victory.png");
            }
        }
    }
}

// Places badge, cross and count side by side in row coordinates. A row of 200 by 100 puts the
// badge at x 120, y 30; with a badge 80 wide the cross goes to x 135 and the count to x 155.
void GameResult::addSweepBadge(hostkit::Node* row, int times) {
    const hostkit::Size rowSize = row->contentSize();
    const float y = rowSize.height * 0.5f - 20;
    hostkit::Sprite* badge = hostkit::create<hostkit::Sprite>(std::string("game/quanleida.png"));
    if (badge == nullptr)
        return;
    badge->setPosition(rowSize.width * 0.5f + 20, y);
    row->add(badge);
    // A single sweep shows the badge alone; from two on the cross and the number follow.
    if (times == 1)
        return;
    const float badgeWidth = badge->contentSize().width;
    if (hostkit::Sprite* cross = hostkit::create<hostkit::Sprite>(std::string("game/X.png"))) {
        cross->setPosition(badgeWidth + 55, y);
        row->add(cross);
    }
    auto* count = new hostkit::Label();
    // The label comes from plain new, so it is handed to autorelease only after a successful init;
    // on failure nothing else holds it and it is deleted directly.
    if (count->initCharMap(std::to_string(times), "fnt/shuzi03.png", 28, 43, '.')) {
        count->autorelease();
        count->setPosition(badgeWidth + 75, y);
        row->add(count);
    } else {
        delete count;
    }
}

void GameResult::SetGameResultGameNum(int round) {
    if (roundText_ != nullptr)
        roundText_->setText("第" + std::to_string(round) + "局");
}

// Toggles the panel and its shade on the end of a touch. The button is a child of "base" and not
// of the panel, so it stays on screen to bring the panel back.
void GameResult::hideUI(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || panel_ == nullptr)
        return;
    hostkit::Node* shade = childByName("BackGround");
    const bool hide = panel_->isVisible();
    panel_->setVisible(!hide);
    // The 150 matches the value given to setBackGroundImage() in init(); change both together.
    if (shade != nullptr)
        shade->setOpacity(hide ? 0 : 150);
    const char* picture = hide ? "game/xs.png" : "game/yc.png";
    if (hideBtn_ != nullptr)
        hideBtn_->setPictures(picture, picture, picture);
}

// Takes one of two ways: after the last round it replaces this panel with the final screen,
// otherwise it asks for the next round and leaves the panel in place.
void GameResult::ConntinueNext(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playClickTrueEffect();
    cPlayer* p = player();
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (p != nullptr && p->getIsRoundEND()) {
        // removeFromParent() below may drop the last reference to this panel while its own handler
        // is still running; this one keeps it alive until the return.
        const hostkit::RefPtr<GameResult> keep(this);
        p->setIsRoundEND(false);
        if (running != nullptr) {
            // One final screen: a dissolved form still open gives way.
            running->removeByName(GPokerResultUI::kName);
            if (GPokerResultUI* final = GPokerResultUI::create(record_)) {
                running->add(final, GPokerResultUI::kZOrder, GPokerResultUI::kName);
                // A continue request that came before the final screen existed is passed on now,
                // or its continue button would not be shown.
                if (continuePending_)
                    final->showContinueBtn();
            }
        }
        removeFromParent();
        return;
    }

    const RoomLogic* logic = RoomLogic::existing();
    // Without room logic the size is 0, so the check for missing players below passes.
    const int size = logic ? logic->getGameMode() : 0;
    // Only players online fill a seat: one who left stays in the table as gone (2).
    const int present = p ? p->getUserToRoom() : 0;
    if (present < size) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        TipHelper::PopTipLayout(db ? db->getText2("NO_14", "Text_China") : "", this);
        return;
    }

    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent("RESUME_PALY_POSITION_EVENT", hostkit::Value(false));
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoS() : nullptr;
    Levels* ready = templates ? templates->getLevels("PublicMsgPak") : nullptr;
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    int queued = 0;
    if (ready != nullptr && config != nullptr) {
        // This writes into the stored template itself, so the account is set again before every
        // send.
        ready->changeStrValue("Account", ownAccount());
        queued = config->Sends(ready, MSG_READY, ownAccount());
    }
    // An overlay over a request that never left would hold the table until a ping answer.
    if (queued != 0 && running != nullptr)
        LoadingLayer::createLoading(running, "loading", "loading.png");
}

} // namespace GPoker
