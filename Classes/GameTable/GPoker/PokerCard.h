#pragma once
// One card on screen: the picture of a suit and a point from the card sheet
// "GPoker/plist/card.plist" (the back for point 0), with a grey look, the overlay of a card the
// finger is on (tag 100) and the horse-card sign "Morse" on the room's horse card. Main thread
// only.

#include "GUI/Base/VXSprite.h"
#include "GameTable/GPoker/PokerCardFace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
class Node;
}

namespace GPoker {

class PokerCard : public VX::VXSprite, public PokerCardFace {
public:
    static constexpr int kTouchedTag = 100;
    static constexpr int kMorseZ = 99;
    static constexpr const char* kMorseName = "Morse";
    static constexpr const char* kSheet = "GPoker/plist/card.plist";

    PokerCard();
    ~PokerCard() override;

    // Null when the sheet has no frame for the card.
    static PokerCard* create(int suit, int point);
    // False when the sheet has no frame for the card; the room's horse card gets its sign.
    virtual bool initWithCardValue(int suit, int point);

    int getCardValue() const override { return point_; }
    int getCardType() const override { return suit_; }

    // "card.png" for point 0 or a suit outside 1 to 4, else the suit letter and the point
    // ("H12.png" is the queen of hearts).
    static std::string getCardTextureFileName(int suit, int point);
    // Another card: its frame is shown (nothing changes when the sheet lacks it); the horse
    // sign stays as it was made.
    void setCardValue(int suit, int point);
    // True shows the card's picture in grey; false shows its frame again. Nothing calls it.
    void setGray(bool gray);
    // The grey of setGray over 8-bit RGBA pixels, in place: each pixel's colour bytes become
    // 0.1 r + 0.6 g + 0.3 b, truncated; alpha stays.
    static void grayPixels(std::vector<unsigned char>& rgba);

    // The overlay of a touched card, once, with the card sound.
    void addTouchedLayer();
    void removeTouchedLayer();

    void initMorseSprite();
    // Nothing calls it.
    void showMorseSprite();
    // The horse sign on a card picture made from a layout widget; nothing for null.
    static void addHorseToCard(hostkit::Node* picture);
    // The sign when the picture shows the room's horse card; suit and point are not read.
    static void showHorseCard(int suit, int point, hostkit::Node* picture);

private:
    // The picture name a card widget shows: a frame name, else its file.
    static std::string shownPicture(const hostkit::Node* picture);
    static void addMorseTo(hostkit::Node* picture);

    int8_t point_ = 0;
    int8_t suit_ = 0;
};

} // namespace GPoker
