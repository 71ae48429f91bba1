/*
 * Shows the result screen of a room and handles its buttons. buildLayout comes first on both ways
 * of creating it; the rows are then filled from the final score record by loadUI, or later by
 * initUIBySeatInfo or initUI, which both end in showDissolvedRows. verifyRebuyBtnEnabled works out
 * price and funds into members that loadUI prints and onReBuy decides by. Handlers that may lead
 * to the removal of the screen hold a reference to it while they run.
 */
#include "GameTable/GPoker/GPokerResultUI.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/ResultRows.h"
#include "Interface/Analytics.h"
#include "Interface/PayIAP.h"
#include "Interface/WXLogin.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace GPoker {

namespace {

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

// Without a player store the account is an empty string, not an error.
std::string ownAccount() {
    cPlayer* p = player();
    return p ? p->getAccount() : std::string();
}

// Without a dispatcher the event is dropped silently.
void raise(const std::string& name, const hostkit::Value& value) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(name, value);
}

// A text, bitmap-font text or atlas text below `from`, set to `text`.
void setTextOf(hostkit::Node* from, const std::string& name, const std::string& text) {
    hostkit::Node* node = from ? from->findByName(name) : nullptr;
    // The layout decides which of the three text classes a name has, so each is tried; a missing
    // node or another class is left alone.
    if (auto* plain = dynamic_cast<hostkit::Text*>(node))
        plain->setText(text);
    else if (auto* bitmap = dynamic_cast<hostkit::BitmapText*>(node))
        bitmap->setText(text);
    else if (auto* atlas = dynamic_cast<hostkit::AtlasText*>(node))
        atlas->setText(text);
}

hostkit::Button* bindButton(hostkit::Node* from, const char* name,
                            std::function<void(hostkit::Ref*)> handler) {
    // `from` must not be null; buildLayout calls this only after checking its panel.
    auto* button = dynamic_cast<hostkit::Button*>(from->childByName(name));
    if (button == nullptr)
        return nullptr;
    button->setPressedZoom(true);
    button->setClickHandler(std::move(handler));
    return button;
}

// "binding" of the player store; a player without the group has bound nothing.
bool isBound() {
    cPlayer* p = player();
    Levels* group = p ? p->getLevel("playerdb", "playerdb") : nullptr;
    return (group ? group->getStrValue("binding") : "0") != "0";
}

// The rows a form may fill: the table size, within the rows a layout holds.
int fillableRows(int size) {
    return std::clamp(size, 0, ResultRows::kMaxRows);
}

} // namespace

GPokerResultUI::GPokerResultUI() = default;

GPokerResultUI::~GPokerResultUI() = default;

GPokerResultUI* GPokerResultUI::create(def* scores) {
    return hostkit::create<GPokerResultUI>(scores);
}

bool GPokerResultUI::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return addUI();
}

// Creation with a score record goes through here; the init without arguments builds the same
// layout with no rows filled.
bool GPokerResultUI::init(def* scores) {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI(scores);
}

bool GPokerResultUI::buildLayout() {
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root->setName("Game05");
    add(root);
    hostkit::Node* base = root->childByName("base");
    renderImg_ = dynamic_cast<hostkit::Widget*>(base ? base->childByName("fangjian UI") : nullptr);
    // A layout without this panel still counts as loaded, so every later method has to check
    // renderImg_ or the button pointers.
    if (renderImg_ == nullptr)
        return true;
    // All rows start hidden because the filling methods show just the ones they use.
    ResultRows::hideRows(rowPanel(), ResultRows::layoutRows());
    continueBtn_ = dynamic_cast<hostkit::Button*>(renderImg_->childByName("jixuyouxi"));
    // Stays hidden until showContinueBtn, connectFailedUI or a rebuy request that went out shows
    // it.
    if (continueBtn_ != nullptr)
        continueBtn_->setVisible(false);
    bindButton(renderImg_, "weixinfengxiang", [this](hostkit::Ref* sender) { onShare(sender); });
    leaveBtn_ =
        bindButton(renderImg_, "likaifangjian", [this](hostkit::Ref* sender) { onLeave(sender); });
    rebuyBtn_ =
        bindButton(renderImg_, "fangjianxufei", [this](hostkit::Ref* sender) { onReBuy(sender); });
    return true;
}

hostkit::Node* GPokerResultUI::rowPanel() const {
    return renderImg_ ? renderImg_->childByName("ImagePanel") : nullptr;
}

bool GPokerResultUI::addUI() {
    if (!buildLayout())
        return false;
    // Without a final record, continuing raises the reset event alone; loadUI binds the same
    // button with true, which adds the resume event.
    if (continueBtn_ != nullptr)
        continueBtn_->setClickHandler([this](hostkit::Ref*) { onContinue(false); });
    if (rebuyBtn_ != nullptr)
        rebuyBtn_->setVisible(true);
    return true;
}

bool GPokerResultUI::loadUI(def* scores) {
    if (!buildLayout())
        return false;
    if (continueBtn_ != nullptr)
        continueBtn_->setClickHandler([this](hostkit::Ref*) { onContinue(true); });
    // Must come before the notes: it sets the price, the rate and the funds printed there.
    verifyRebuyBtnEnabled();

    if (renderImg_ != nullptr) {
        hostkit::Node* notes = renderImg_->findByName("shuoming");
        // INT_MAX stands for "no price known" and is shown as 0, never as a number of cards.
        const bool priced = cardsNeeded_ != INT_MAX;
        // Multiplied in 64 bits so that a large price cannot overflow: 4 cards at 100 gold each
        // give 400.
        const std::int64_t goldCost =
            priced && goldPerCard_ > 0 ? std::int64_t(cardsNeeded_) * goldPerCard_ : 0;
        cPlayer* p = player();
        setTextOf(notes, "shuoming2", std::to_string(priced ? cardsNeeded_ : 0));
        setTextOf(notes, "shuoming4", std::to_string(goldCost));
        setTextOf(notes, "shuoming6", std::to_string(p ? p->getRoundALL() : 0));
        setTextOf(notes, "shuoming9", std::to_string(cards_));
        setTextOf(notes, "shuoming11", std::to_string(gold_));
    }

    const int size = ResultRows::tableSize();
    const auto* all = dynamic_cast<const sLevelManage*>(scores);
    hostkit::Node* panel = rowPanel();
    // Missing scores or a missing table size are no failure; the screen opens with its rows
    // hidden.
    if (size == LEVELS_NO_VALUE || all == nullptr || panel == nullptr)
        return true;
    const float width = ResultRows::columnWidth(panel, size);
    const int rows = fillableRows(size);
    int k = 0;
    for (const auto& entry : all->managers()) {
        // k counts the rows used, not the entries seen, so a player without a "SettlePoint" group
        // leaves no gap.
        if (k >= rows)
            break;
        const Levels* settle = entry.second ? entry.second->getLevels("SettlePoint") : nullptr;
        if (settle == nullptr)
            continue;
        hostkit::Node* r = ResultRows::row(panel, ++k);
        if (r == nullptr)
            continue;
        ResultRows::showPoints(r, ResultRows::pointsText(settle->getIntValue("PointTotal")));
        ResultRows::showPlayer(r, entry.first, settle->getStrValue("NickName"),
                               ResultRows::isOwner(entry.first));
        r->setVisible(true);
        // Tables of fewer than four have their rows moved, using the column width worked out for
        // that size.
        if (size < 4)
            ResultRows::centre(r, k, width);
    }
    return true;
}

void GPokerResultUI::showDissolvedRows(const std::vector<Player>& players) {
    const int size = ResultRows::tableSize();
    hostkit::Node* panel = rowPanel();
    if (size == LEVELS_NO_VALUE || panel == nullptr)
        return;
    // renderImg_ needs no check here, since rowPanel gives null without it.
    if (hostkit::Node* notes = renderImg_->findByName("shuoming"))
        notes->setVisible(false);
    // loadUI may have filled rows already; hiding them all keeps old players from showing beside
    // the new ones.
    ResultRows::hideRows(panel, ResultRows::layoutRows());
    const float width = ResultRows::columnWidth(panel, size);
    // The smaller of seats and players: five records at a table of three fill three rows, taken
    // from the front of the list.
    const int rows = std::min<int>(fillableRows(size), static_cast<int>(players.size()));
    for (int k = 1; k <= rows; ++k) {
        const Player& who = players[static_cast<size_t>(k - 1)];
        hostkit::Node* r = ResultRows::row(panel, k);
        if (r == nullptr)
            continue;
        ResultRows::showPoints(r, who.points);
        ResultRows::showPlayer(r, who.account, who.nickname, false);
        r->setVisible(true);
        if (size < 4)
            ResultRows::centre(r, k, width);
    }
}

void GPokerResultUI::initUIBySeatInfo(LevelManage* seats) {
    // Takes over the table and frees it on every way out, the early return included.
    const std::unique_ptr<LevelManage> owned(seats);
    if (renderImg_ == nullptr || seats == nullptr)
        return;
    // The copy table keeps players who left: those still seated come first, so a full table
    // of records never leaves the screen empty.
    std::vector<Player> present;
    std::vector<Player> gone;
    for (const auto& entry : seats->groups()) {
        const Levels* record = entry.second.get();
        if (record == nullptr)
            continue;
        // A record without a total is shown as 0, not as the marker value.
        int total = record->getIntValue("LastTotalPoint");
        if (total == LEVELS_NO_VALUE)
            total = 0;
        // "Online" equal to 2 puts the player among those who left; any other value counts as
        // still seated.
        Player who{entry.first, record->getStrValue("NickName"), ResultRows::pointsText(total)};
        (record->getIntValue("Online") == 2 ? gone : present).push_back(std::move(who));
    }
    // The order decides who is shown, because showDissolvedRows cuts the list off at the table
    // size.
    present.insert(present.end(), gone.begin(), gone.end());
    showDissolvedRows(present);
}

void GPokerResultUI::initUI(LevelManage* totals) {
    // Ownership passes here as well: the totals are freed when this method returns.
    const std::unique_ptr<LevelManage> owned(totals);
    if (renderImg_ == nullptr || totals == nullptr)
        return;
    std::vector<Player> players;
    for (const auto& entry : totals->groups()) {
        const Levels* record = entry.second.get();
        if (record == nullptr)
            continue;
        // The total is kept as the text received and gets a sign only when positive: "12" becomes
        // "+12", "-5" stays and an empty text becomes "0".
        std::string text = record->getStrValue("LastTotalPoint");
        if (text.empty())
            text = "0";
        else if (record->getIntValue("LastTotalPoint") >= 1)
            text = "+" + text;
        players.push_back({entry.first, record->getStrValue("NickName"), text});
    }
    showDissolvedRows(players);
}

bool GPokerResultUI::connectFailedUI() {
    if (continueBtn_ != nullptr) {
        continueBtn_->setVisible(true);
        // Replaces the handler set at creation: the button now just closes the screen and raises
        // no event.
        continueBtn_->setClickHandler([this](hostkit::Ref*) { removeFromParent(); });
    }
    if (rebuyBtn_ != nullptr)
        rebuyBtn_->setVisible(false);
    if (leaveBtn_ != nullptr)
        leaveBtn_->setVisible(false);
    return true;
}

void GPokerResultUI::onContinue(bool lastRound) {
    // The first event's handler removes this screen; it stays alive until the action returns.
    const hostkit::RefPtr<GPokerResultUI> keep(this);
    // Raised before the resume event, and both still need this object, hence the reference held
    // above.
    raise("RESET.GAME.CONTINUE.EVENT", hostkit::Value());
    if (lastRound)
        raise("RESUME_PALY_POSITION_EVENT", hostkit::Value(false));
}

void GPokerResultUI::showContinueBtn() {
    if (continueBtn_ != nullptr)
        continueBtn_->setVisible(true);
    if (rebuyBtn_ != nullptr)
        rebuyBtn_->setVisible(false);
}

void GPokerResultUI::setRebuyEnabled(bool enabled) {
    if (rebuyBtn_ != nullptr)
        rebuyBtn_->setEnabled(enabled);
}

void GPokerResultUI::hideRebuyButton() {
    // Only the continue button is hidden; the rebuy button keeps its place and is disabled.
    if (continueBtn_ != nullptr)
        continueBtn_->setVisible(false);
    setRebuyEnabled(false);
}

void GPokerResultUI::verifyRebuyBtnEnabled() {
    // Reset first, so a price from an earlier call cannot survive when no round count matches.
    cardsNeeded_ = INT_MAX;
    const int rounds = player() ? player()->getRoundALL() : 0;
    for (int i = 1; i <= 3; ++i) {
        // The room's round count picks the price: if "Round2" is 16 and the room has 16 rounds,
        // "NeedCard2" applies. The first match ends the search, even if it has no price.
        if (ResultRows::modeValue("Round" + std::to_string(i)) != rounds)
            continue;
        const int need = ResultRows::modeValue("NeedCard" + std::to_string(i));
        if (need != LEVELS_NO_VALUE)
            cardsNeeded_ = need;
        break;
    }
    goldPerCard_ = ResultRows::modeValue("oneCard2Gold");
    if (cPlayer* p = player())
        p->getMoney(gold_, cards_);
    // Enabled first and taken back below if need be, so a repeated check can also switch the
    // button on again.
    setRebuyEnabled(true);

    // Without a rate gold buys no cards; without a price nothing is affordable.
    const std::int64_t fromGold = goldPerCard_ > 0 ? gold_ / goldPerCard_ : 0;
    // The division drops part cards: 250 gold at 100 a card make 2, and with 1 card held a price
    // of 3 is affordable but 4 is not.
    affordable_ = cardsNeeded_ != INT_MAX && fromGold + cards_ >= cardsNeeded_;
    // A bound player who is short of funds keeps the button, because onReBuy then leads to the
    // payment.
    if (!affordable_ && !isBound())
        setRebuyEnabled(false);
}

void GPokerResultUI::onReBuy(hostkit::Ref*) {
    const hostkit::RefPtr<GPokerResultUI> keep(this);
    // Worked out again on each press, as the funds may have changed since the screen was built.
    verifyRebuyBtnEnabled();
    cPlayer* p = player();
    // Too little money starts a payment and ends here; no extension is requested in that press.
    if (!affordable_) {
        if (PayIAP* pay = Singleton<PayIAP>::mSingleton)
            pay->doPay(ownAccount(), "1");
        return;
    }
    if (Analytics* analytics = Singleton<Analytics>::mSingleton)
        analytics->analyticsCount("Rebuy_EVENT", {{"roomNum", p ? p->getRoomNumber() : ""}});
    CommonAudio::playClickTrueEffect();
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    // Nothing is shown as asked when the request did not go out.
    if (config == nullptr || config->Sends(MSG_EXTEND, ownAccount()) == 0)
        return;
    // From here on the request has gone out, so the events and the change of buttons may follow.
    raise("20013", hostkit::Value());
    raise("CLEAR.GAME.NUM.EVENT", hostkit::Value());
    // The rebuy button disappears only if there is a continue button to take its place.
    if (continueBtn_ != nullptr) {
        if (rebuyBtn_ != nullptr)
            rebuyBtn_->setVisible(false);
        continueBtn_->setVisible(true);
    }
}

void GPokerResultUI::onLeave(hostkit::Ref*) {
    const hostkit::RefPtr<GPokerResultUI> keep(this);
    CommonAudio::playClickCancelEffect();
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config != nullptr)
        config->ResetData();
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    // The leave message goes out only while the game scene is running; the screen closes in either
    // case.
    if (config != nullptr && running != nullptr && running->tag() == CCSceneList::kGameSceneTag)
        config->Sends(MSG_LEAVE_ROOM, ownAccount());
    removeFromParent();
}

void GPokerResultUI::onShare(hostkit::Ref*) {
    CommonAudio::playFirstClickEffect();
    // The share runs a tick later: the screen is held until then.
    const hostkit::RefPtr<GPokerResultUI> keep(this);
    // The callback copies `keep`, so the reference outlives this method and lasts as long as the
    // callback does.
    saveScreenshot(kShareFile, [keep](const std::string& path) { keep->printScreenSuccess(path); });
}

// True means the picture was written. `done` is called later and only if a scene is running, so
// true does not promise the call.
bool GPokerResultUI::saveScreenshot(const std::string& name,
                                    std::function<void(const std::string&)> done) {
    hostkit::Director& director = hostkit::Director::get();
    const hostkit::Size visible = director.visibleSize();
    hostkit::RefPtr<hostkit::RenderTexture> target(hostkit::create<hostkit::RenderTexture>(
        static_cast<int>(visible.width), static_cast<int>(visible.height)));
    if (!target)
        return false;
    target->clear(hostkit::Color4{0, 0, 0, 0});
    // Draws the result panel alone onto a transparent picture, without the dark background of the
    // layer.
    if (renderImg_ != nullptr)
        target->draw(renderImg_);
    // A failed write would share a missing picture, or a stale one of an earlier room.
    if (!target->saveToFile(name))
        return false;
    hostkit::Scene* running = director.runningScene();
    if (running == nullptr || !done)
        return true;
    const std::string path = hostkit::Files::get().writablePath() + name;
    // Scheduled on the running scene rather than on this layer, so closing the screen does not
    // cancel it; `done` and the path are captured by value for the same reason.
    running->scheduleOnce(
        kScreenshotKey, [done, path](float) { done(path); }, 0);
    return true;
}

void GPokerResultUI::printScreenSuccess(const std::string& path) {
    // Without the login object the saved picture is simply not shared.
    if (WXLogin* wx = Singleton<WXLogin>::mSingleton)
        wx->shareImg(path);
}

} // namespace GPoker
