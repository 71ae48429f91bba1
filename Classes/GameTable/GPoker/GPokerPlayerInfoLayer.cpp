/*
 * Looks up the nodes of the popup in loadUI, keeps plain pointers to them and fills them in
 * refreshData, which therefore shows something only after a successful init. A node missing from
 * the card leaves its pointer null, and that field is skipped instead of failing the popup.
 */
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"

#include "Basic/tool.h"
#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "hostkit/files/Files.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "hostkit/ui/Widget.h"

namespace GPoker {

namespace {

// The text "Text" of the named picture of the card, null when either is missing.
hostkit::Text* fieldText(hostkit::Node* card, const char* field) {
    hostkit::Node* holder = card ? card->childByName(field) : nullptr;
    return holder ? dynamic_cast<hostkit::Text*>(holder->childByName("Text")) : nullptr;
}

} // namespace

bool GPokerPlayerInfoLayer::init() {
    if (!VX::VXLayer::init() || !loadUI()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

bool GPokerPlayerInfoLayer::loadUI() {
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    auto* base = root ? dynamic_cast<hostkit::Widget*>(root->childByName("base")) : nullptr;
    // Tested before the root is added, so a failed load adds nothing to the layer.
    if (base == nullptr)
        return false;
    add(root);
    base->setTouchEnabled(true);
    // Acts when the touch ends; the earlier phases of the same touch leave the popup open.
    base->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
        if (phase == hostkit::TouchPhase::Ended)
            removeFromParent();
    });
    hostkit::Node* card = base->childByName("tongyong");
    id_ = fieldText(card, "uid");
    address_ = fieldText(card, "ip");
    hostkit::Node* player = card ? card->childByName("wanjia1") : nullptr;
    // Without this node only the name and the avatar stay unset.
    if (player != nullptr) {
        name_ = dynamic_cast<hostkit::Text*>(player->childByName("name"));
        avatar_ = dynamic_cast<hostkit::Image*>(player->childByName("touxiang"));
    }
    if (auto* close = card ? dynamic_cast<hostkit::Widget*>(card->childByName("guanbi")) : nullptr)
        close->setClickHandler([this](hostkit::Ref* sender) { onClose(sender); });
    return true;
}

void GPokerPlayerInfoLayer::refreshData(const std::string& name, const std::string& id,
                                        const std::string& address, const std::string& avatarPath) {
    // An empty path or a missing file keeps the picture already shown.
    if (avatar_ != nullptr && !avatarPath.empty() && hostkit::Files::get().exists(avatarPath))
        avatar_->loadPicture(avatarPath);
    if (name_ != nullptr)
        name_->setText(tool::getReallyString(name));
    if (id_ != nullptr)
        id_->setText(id);
    if (address_ != nullptr)
        address_->setText(address);
}

void GPokerPlayerInfoLayer::onClose(hostkit::Ref*) {
    CommonAudio::playFirstClickEffect();
    // Comes last, since leaving the parent may destroy this layer.
    removeFromParent();
}

} // namespace GPoker
