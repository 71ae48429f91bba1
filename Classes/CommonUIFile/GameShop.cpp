/*
 * Shows the shop panel and passes a tapped product on to the payment singleton. Loading gives each
 * product button its number as tag, which buyGold later sends as the product id, and fills its
 * bonus badge from the update configuration. The close button and all kProducts buttons must be in
 * the layout, or loadUI and with it init fail. Entering the scene plays a short zoom on the panel.
 */
#include "CommonUIFile/GameShop.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "Interface/PayIAP.h"
#include "hostkit/scene/Action.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <string>

namespace {

const char* const kLayout = "Home07.csb";

// "zuan<goods>" of group "Zuan" of the update configuration; 0 when there is none.
int bonusOf(int goods) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    Levels* group = script ? script->getLevels("Zuan") : nullptr;
    if (group == nullptr)
        return 0;
    const int bonus = group->getIntValue("zuan" + std::to_string(goods));
    return bonus == LEVELS_NO_VALUE ? 0 : bonus;
}

} // namespace

GameShop::GameShop() = default;

GameShop::~GameShop() = default;

GameShop* GameShop::create() {
    return hostkit::create<GameShop>();
}

bool GameShop::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI();
}

// The panel jumps to half size, grows to 1.1 in 0.15 s and settles at 1.0 in another 0.1 s. This
// runs again on each entry.
void GameShop::onEnter() {
    VX::VXLayer::onEnter();
    if (panel_ == nullptr)
        return;
    panel_->setScale(0.5f);
    panel_->run(hostkit::sequence({hostkit::scaleTo(0.15, 1.1f), hostkit::scaleTo(0.1, 1.0f)}));
}

bool GameShop::loadUI() {
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    panel_ = root->childByName("base");
    hostkit::Node* goods = panel_ ? panel_->childByName("zhifu") : nullptr;
    auto* close = goods ? dynamic_cast<hostkit::Button*>(goods->childByName("guanbi")) : nullptr;
    // close is null as well when the panel or the goods node is missing, so this one test covers
    // the three lookups.
    if (close == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    close->setClickHandler([this](hostkit::Ref* sender) { onClose(sender); });
    for (int i = 1; i <= kProducts; ++i) {
        auto* product = dynamic_cast<hostkit::Button*>(goods->childByName(std::to_string(i)));
        if (product == nullptr) {
            showInternalFault(__LINE__, __FILE__);
            return false;
        }
        // buyGold knows the product by this tag alone; without it the wrong id would be sent.
        product->setTag(i);
        product->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { buyGold(sender, phase); });
        showBonus(product, i);
    }
    return true;
}

void GameShop::showBonus(hostkit::Node* product, int goods) {
    hostkit::Node* badge = product->childByName("zeng");
    if (badge == nullptr)
        return;
    auto* text = dynamic_cast<hostkit::AtlasText*>(badge->childByName("text"));
    const int bonus = bonusOf(goods);
    // A missing text node hides the badge too, so it is never shown without its number.
    if (bonus <= 0 || text == nullptr) {
        badge->setVisible(false);
        return;
    }
    text->setText(std::to_string(bonus));
    // One or two digits are moved left, so 50 shifts and 100 stays. The shift starts from the
    // current position, so a second call on the same badge would move it again.
    if (bonus <= 99)
        text->setPositionX(text->position().x - kShortBonusShift);
}

// The handler is called with the touch phase, and just the end of a touch pays, so one tap does
// not start several payments.
void GameShop::buyGold(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    auto* product = dynamic_cast<hostkit::Node*>(sender);
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    PayIAP* pay = Singleton<PayIAP>::mSingleton;
    if (product == nullptr || player == nullptr || pay == nullptr)
        return;
    pay->doPay(player->getAccount(), std::to_string(product->tag()));
}

void GameShop::onClose(hostkit::Ref*) {
    removeFromParent();
}
