/*
 * Shows one player's data in the widgets of a seat layout. initSeat comes first and finds them by
 * tag; the seat does not own these nodes, so the layout must outlive it. The setters tolerate a
 * missing widget.
 */
#include "RoomScene/cSeat.h"

#include "Basic/NKTFormat.h"
#include "GUI/WidgetText.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

namespace {

std::string pictureOf(hostkit::Node* node) {
    if (auto* image = dynamic_cast<hostkit::Image*>(node))
        return image->pictureName();
    if (auto* sprite = dynamic_cast<hostkit::Sprite*>(node))
        return sprite->pictureName();
    return "";
}

// Avatars may be either node type; anything else gives false.
bool showPicture(hostkit::Node* node, const std::string& file) {
    if (auto* image = dynamic_cast<hostkit::Image*>(node))
        return image->loadPicture(file);
    if (auto* sprite = dynamic_cast<hostkit::Sprite*>(node))
        return sprite->setPicture(file);
    return false;
}

} // namespace

bool cSeat::initSeat(hostkit::Node* layout) {
    layout_ = layout;
    head_ = layout ? layout->childByTag(1) : nullptr;
    name_ = layout ? layout->childByTag(2) : nullptr;
    money_ = layout ? layout->childByTag(3) : nullptr;
    // The members stay set even when this is false, so the caller has to discard such a seat.
    return head_ != nullptr && name_ != nullptr && money_ != nullptr && avatar() != nullptr &&
           head_->childByTag(2) != nullptr && money_->childByTag(1) != nullptr;
}

hostkit::Node* cSeat::avatar() const {
    return head_ ? head_->childByTag(1) : nullptr;
}

void cSeat::setMaster(bool master) {
    if (hostkit::Node* badge = head_ ? head_->childByTag(2) : nullptr)
        badge->setVisible(master);
}

void cSeat::setMoney(int money) {
    WidgetText::set(money_ ? money_->childByTag(1) : nullptr, NKTFormat("%d", money));
}

void cSeat::setName(const std::string& text) {
    WidgetText::set(name_, text);
}

bool cSeat::setHead(const std::string& file) {
    hostkit::Node* image = avatar();
    if (image == nullptr)
        return false;
    // Taken before the first change only; a later call would otherwise record a player's avatar as
    // the default.
    if (defaultHead_.empty())
        defaultHead_ = pictureOf(image);
    return showPicture(image, file);
}

// Without an earlier setHead the avatar still shows its default, so nothing is done.
void cSeat::OutHead() {
    if (!defaultHead_.empty())
        showPicture(avatar(), defaultHead_);
}
