#pragma once
// What a player reads off the table screen's seats, one line per view seat: the name, the
// score, "owner" for the owner frame, "ready" for the ready sign, the state icon's picture
// (State_04 for "game/State_04.png") and "grey" for the offline look; "hidden" for an empty
// seat.

#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

#include <string>
#include <vector>

namespace tabletest {

inline std::string seatLine(const GPoker::GameTableUI& table, int view) {
    GPoker::PlayerUI* s = table.getSeatWidget(view);
    if (s == nullptr)
        return "<no widget>";
    hostkit::Node* layout = s->getSeatLayout();
    if (!s->isVisible() || !layout->isVisible())
        return "hidden";
    auto* name = dynamic_cast<hostkit::Text*>(layout->findByName("name"));
    auto* score = dynamic_cast<hostkit::BitmapText*>(layout->findByName("jifenshu"));
    auto* frame = dynamic_cast<hostkit::Image*>(layout->findByName("biankuang"));
    auto* state = dynamic_cast<hostkit::Image*>(layout->findByName("zhuangtai"));
    std::string out = (name ? name->text() : "?") + " " + (score ? score->text() : "?");
    if (frame && frame->pictureName() == "game/Avatarbox_1.png")
        out += " owner";
    if (layout->findByName("zhunbei")->isVisible())
        out += " ready";
    const std::string picture = state ? state->pictureName() : "";
    if (state && state->isVisible() && picture.size() > 9)
        out += " " + picture.substr(5, picture.size() - 9);
    if (layout->findByName("Sprite")->color().r == 128)
        out += " grey";
    return out;
}

inline std::vector<std::string> seatLines(const GPoker::GameTableUI& table) {
    std::vector<std::string> out;
    for (int v = 0; v < GPoker::GameTableUI::kSeatWidgets; ++v)
        out.push_back(seatLine(table, v));
    return out;
}

} // namespace tabletest
