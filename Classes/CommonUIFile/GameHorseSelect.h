#pragma once
// The horse-card picker of the create-room dialog: one of the three horse cards "Card1" to
// "Card3" of the update script "config", kept in the room logic as it is picked and reported
// as "HORSE.EVENT" {"suit", "point", "iCard"} on confirm.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Widget.h"

#include <array>

class GameHorseSelect : public VX::VXLayer {
public:
    GameHorseSelect();
    ~GameHorseSelect() override;

    static GameHorseSelect* create();
    bool init() override;
    void loadUI();

    void selectHorse(hostkit::Ref* sender, hostkit::CheckEvent event);
    void confirmClick(hostkit::Ref* sender);

    int getHorseCard() const { return horseCard_; }
    int getHorseSuit() const { return horseSuit_; }
    int getHorsePoint() const { return horsePoint_; }
    hostkit::CheckBox* getBox(int index) const;

private:
    // Suit and point of group "Card<index + 1>"; unchanged when the group is missing.
    void readCard(int index);

    int horseCard_ = 0;
    int horseSuit_ = 0;
    int horsePoint_ = 0;
    std::array<hostkit::CheckBox*, 3> boxes_{};
};
