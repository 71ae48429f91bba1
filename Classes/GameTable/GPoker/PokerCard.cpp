/*
 * Shows one card by turning suit and point into a frame name and loading that frame. The same name
 * decides whether the card is the room's horse card and names the file of its grey picture. The
 * touched overlay and the horse sign are child nodes found again by tag or name, so no pointer to
 * them is kept. The static horse functions do the same work for pictures that are not cards of
 * this class.
 */
#include "GameTable/GPoker/PokerCard.h"

#include "CConfig/Singleton.h"
#include "GameTable/GPoker/GameAudio.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "playerdb/cPlayer.h"

#include <cmath>

namespace GPoker {

namespace {

const char* const kCardMark = "GPoker/ui/card_mark.png";
const char* const kHorsePicture = "game/horse.png";

// The room's horse card as a card picture name; "" when the room has none.
std::string horseCardPicture() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    return player ? player->getHorseCard() : std::string();
}

} // namespace

PokerCard::PokerCard() = default;

PokerCard::~PokerCard() = default;

PokerCard* PokerCard::create(int suit, int point) {
    auto* card = new PokerCard();
    if (!card->initWithCardValue(suit, point)) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool PokerCard::initWithCardValue(int suit, int point) {
    const std::string name = getCardTextureFileName(suit, point);
    // The frame is loaded first: when the sheet lacks it, no sign is added and the stored suit and
    // point stay unchanged.
    if (!initFromFrameName(name))
        return false;
    const std::string horse = horseCardPicture();
    if (!horse.empty() && horse == name)
        initMorseSprite();
    point_ = static_cast<int8_t>(point);
    suit_ = static_cast<int8_t>(suit);
    return true;
}

std::string PokerCard::getCardTextureFileName(int suit, int point) {
    static const char* const kSuitLetters[] = {"D", "C", "H", "S"};
    // Checked before the index is formed, since suit - 1 must lie in 0 to 3. Suit 4 with point 14
    // gives "S14.png".
    if (point == 0 || suit < 1 || suit > 4)
        return "card.png";
    return std::string(kSuitLetters[suit - 1]) + std::to_string(point) + ".png";
}

void PokerCard::setCardValue(int suit, int point) {
    // The fields change only after the frame has loaded, so getCardValue and getCardType keep
    // describing the card on screen.
    if (!initFromFrameName(getCardTextureFileName(suit, point)))
        return;
    point_ = static_cast<int8_t>(point);
    suit_ = static_cast<int8_t>(suit);
}

void PokerCard::grayPixels(std::vector<unsigned char>& rgba) {
    // Adding 3 to i, rather than subtracting it from the unsigned size, keeps an empty buffer from
    // wrapping round; an incomplete last pixel is left alone.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // In tenths, so the weights (summing to one) keep white white.
        const unsigned tenths = 1u * rgba[i] + 6u * rgba[i + 1] + 3u * rgba[i + 2];
        // At most 10 * 255 / 10 = 255, so the cast loses nothing. The pixel (200, 100, 50) gives
        // 200 + 600 + 150 = 950 and becomes 95.
        const auto byte = static_cast<unsigned char>(tenths / 10);
        rgba[i] = byte;
        rgba[i + 1] = byte;
        rgba[i + 2] = byte;
    }
}

void PokerCard::setGray(bool gray) {
    if (!gray) {
        initFromFrameName(getCardTextureFileName(suit_, point_));
        return;
    }
    const hostkit::Size size = contentSize();
    const int width = static_cast<int>(std::lround(size.width));
    const int height = static_cast<int>(std::lround(size.height));
    auto* target = hostkit::create<hostkit::RenderTexture>(width, height);
    if (target == nullptr)
        return;
    // A fresh sprite is drawn instead of the card itself, so the card's overlay and horse sign are
    // not baked into the grey picture.
    hostkit::Sprite* copy = frame() != nullptr ? hostkit::Sprite::fromFrame(frame())
                                               : hostkit::Sprite::fromPicture(pictureName());
    if (copy == nullptr)
        return;
    copy->setPosition(size.width / 2, size.height / 2);
    target->clear(hostkit::Color4{}); // transparent black
    target->draw(copy);
    std::vector<unsigned char> pixels = target->pixels();
    grayPixels(pixels);
    // Pictures are files here: the grey one is kept in the writable folder, one per card.
    const std::string file = "gray_" + getCardTextureFileName(suit_, point_);
    std::string error;
    const std::vector<unsigned char> png = hostkit::encodePng(width, height, pixels.data(), &error);
    hostkit::Files& files = hostkit::Files::get();
    // An empty encoding skips the write. Either failure returns before setPicture, so the card
    // keeps its present look.
    if (png.empty() || !files.writeWhole(file, png.data(), png.size())) {
        hostkit::logText("PokerCard: the grey picture " + file + " cannot be made " + error);
        return;
    }
    setPicture(files.writablePath() + file);
}

void PokerCard::addTouchedLayer() {
    // While the overlay is there, repeated touches neither stack a second one nor play the sound
    // again.
    if (childByTag(kTouchedTag) != nullptr)
        return;
    hostkit::Sprite* mark = hostkit::Sprite::fromPicture(kCardMark);
    if (mark != nullptr) {
        mark->setAnchor(hostkit::Point(0, 0));
        mark->setPosition(0, 0);
        add(mark, 1, kTouchedTag);
    }
    GameAudio::playDispathCard();
}

void PokerCard::removeTouchedLayer() {
    removeByTag(kTouchedTag);
}

void PokerCard::initMorseSprite() {
    addMorseTo(this);
}

void PokerCard::showMorseSprite() {
    if (hostkit::Node* sign = childByName(kMorseName))
        sign->setVisible(true);
}

void PokerCard::addHorseToCard(hostkit::Node* picture) {
    if (picture == nullptr)
        return;
    if (picture->childByName(kMorseName) == nullptr)
        addMorseTo(picture);
    // Looked up again because addMorseTo adds nothing when the sign's picture cannot be loaded; a
    // sign that was hidden is shown again here.
    if (hostkit::Node* sign = picture->childByName(kMorseName))
        sign->setVisible(true);
}

void PokerCard::showHorseCard(int, int, hostkit::Node* picture) {
    const std::string horse = horseCardPicture();
    // The names must match exactly, so the horse card has to be in the form of
    // getCardTextureFileName. The empty check keeps a widget of unknown type, whose name is empty,
    // from matching a room without a horse card.
    if (picture != nullptr && !horse.empty() && shownPicture(picture) == horse)
        addHorseToCard(picture);
}

std::string PokerCard::shownPicture(const hostkit::Node* picture) {
    if (const auto* image = dynamic_cast<const hostkit::Image*>(picture))
        return image->pictureName();
    if (const auto* sprite = dynamic_cast<const hostkit::Sprite*>(picture))
        return sprite->frameName().empty() ? sprite->pictureName() : sprite->frameName();
    return std::string();
}

void PokerCard::addMorseTo(hostkit::Node* picture) {
    hostkit::Sprite* sign = hostkit::Sprite::fromPicture(kHorsePicture);
    if (sign == nullptr)
        return;
    sign->setName(kMorseName);
    sign->setAnchor(hostkit::Point(0, 1));
    // With the anchor at the top left corner, the sign sits 5 in from the left and 5 below the
    // top: on a picture 100 high, at (5, 95).
    sign->setPosition(5, picture->contentSize().height - 5);
    picture->add(sign, kMorseZ);
}

} // namespace GPoker
