/*
 * Fills a list with ready-made phrases and sends the tapped one as a chat record through CCConfig.
 * init loads the layout, onEnter fills the list, and a tap reaches ClickEvent, which recovers the
 * phrase from the item's name. The time of the last accepted tap is static, so all panels share
 * one wait. Sending or closing only hides the layer, and the list stays filled.
 */
#include "GameTable/GPoker/ChatLayer.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "hostkit/base/Clock.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <string>

namespace GPoker {

namespace {

const char* const kLayout = "Game07.csb";
const char* const kItemPrefix = "chat";

std::string text(const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

std::int64_t nowMs() {
    return hostkit::Clock::get().now() / 1000;
}

// The phrase index of an item named "chat<n>"; -1 for any other name.
int phraseIndex(const std::string& name) {
    // The size test admits a single digit, so "chat7" gives 7 while "chat8" and "chat10" give -1.
    // A kPhraseCount above 10 would need a longer parse.
    const std::string prefix = kItemPrefix;
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const char digit = name.back();
    return digit >= '0' && digit < '0' + ChatLayer::kPhraseCount ? digit - '0' : -1;
}

} // namespace

std::int64_t ChatLayer::m_dwChatTime = 0;
// Tells "no phrase yet" apart from a real time of 0, so a tap within the first ten seconds of the
// clock is not refused.
bool ChatLayer::chatTimeSet_ = false;

ChatLayer::ChatLayer() = default;

ChatLayer::~ChatLayer() = default;

void ChatLayer::resetChatTime() {
    m_dwChatTime = 0;
    chatTimeSet_ = false;
}

bool ChatLayer::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    setBackGroundImage("small_black.png", 150);
    LoadLayerout();
    return true;
}

void ChatLayer::LoadLayerout() {
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    // Without the layout or its "base" node list_ stays null and init still succeeds; initChatList
    // then does nothing.
    if (root == nullptr)
        return;
    add(root);
    hostkit::Node* base = root->childByName("base");
    if (base == nullptr)
        return;
    list_ = dynamic_cast<hostkit::ListView*>(base->findByName("caidan"));
    if (list_ != nullptr) {
        list_->setBounce(true);
        list_->setClipping(true);
        if (auto* model = dynamic_cast<hostkit::Widget*>(base->findByName("wenzi")))
            list_->setItemModel(model);
    }
    if (auto* close = dynamic_cast<hostkit::Button*>(base->findByName("guanbi"))) {
        close->setPressedZoom(true);
        close->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Close(sender, phase); });
    }
}

void ChatLayer::onEnter() {
    VX::VXLayer::onEnter();
    initChatList();
}

void ChatLayer::onExit() {
    VX::VXLayer::onExit();
}

void ChatLayer::initChatList() {
    if (list_ == nullptr || list_->itemModel() == nullptr)
        return;
    // A layer can enter the scene more than once; emptying the list first keeps the phrases from
    // appearing twice.
    list_->removeAllItems();
    for (int i = 0; i < kPhraseCount; ++i) {
        hostkit::Widget* item = list_->pushDefaultItem();
        if (item == nullptr)
            continue;
        item->setTouchEnabled(true);
        item->setName(kItemPrefix + std::to_string(i));
        item->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { ClickEvent(sender, phase); });
        if (auto* label = dynamic_cast<hostkit::Text*>(item->findByName("Text")))
            label->setText(text("CHAT_" + std::to_string(i + 1)));
    }
}

void ChatLayer::ClickEvent(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    const std::int64_t now = nowMs();
    // A phrase accepted at 5000 ms blocks taps up to and including 14999 ms; 15000 ms is the first
    // time accepted again.
    if (chatTimeSet_ && now <= m_dwChatTime + kChatWaitMs) {
        TipHelper::PopTipLayout(text("NO_10"), this);
        return;
    }
    // The wait restarts even when nothing can be sent below.
    m_dwChatTime = now;
    chatTimeSet_ = true;

    auto* item = dynamic_cast<hostkit::Node*>(sender);
    const int index = item ? phraseIndex(item->name()) : -1;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoS() : nullptr;
    Levels* chat = templates ? templates->getLevels("GameChatInfo") : nullptr;
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    // A missing piece or an unknown item name ends the tap here with the panel still visible; only
    // a sent phrase hides it.
    if (index < 0 || chat == nullptr || player == nullptr || link == nullptr)
        return;
    chat->changeStrValue("Account", player->getAccount());
    // The id counts from 1 like the text keys: item "chat0" shows CHAT_1 and sends 1.
    chat->changeIntValue("ChatID", index + 1);
    chat->changeIntValue("Sex", player->getSex());
    link->Sends(chat, MSG_CHAT, player->getAccount());
    setVisible(false);
}

void ChatLayer::Close(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    setVisible(false);
}

} // namespace GPoker
