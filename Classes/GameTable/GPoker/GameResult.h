#pragma once
// The panel at the end of every round, over the showdown: each player's round points with
// name, avatar, owner frame and the sweep-all badge, the round number and the own victory or
// defeat title. It hides itself to show the table, and its continue button opens the final
// result after the room's last round, or else asks for the next round (20001) once every seat
// is filled and online. The score record stays the showdown's. Main thread only.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

namespace hostkit {
class AtlasText;
class Button;
class Image;
class Ref;
} // namespace hostkit
class def;

namespace GPoker {

class GameResult : public VX::VXLayer {
public:
    static constexpr const char* kName = "GameResult";
    static constexpr const char* kLayout = "Game04.csb";

    GameResult();
    ~GameResult() override;

    // False without the layout or without a table size for the room's mode.
    bool init() override;

    // Fills the rows from the round's score record (borrowed: the showdown owns it).
    void SetGameResultData(def* record);
    void SetGameResultGameNum(int round);

    void hideUI(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void ConntinueNext(hostkit::Ref* sender, hostkit::TouchPhase phase);

    // The showdown's continue request, kept for the final result screen.
    void setGameContinue(bool on) { continuePending_ = on; }
    bool getGameContinue() const { return continuePending_; }

    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Button* getHideButton() const { return hideBtn_; }

private:
    // The sweep-all badge on the row of the player who shot everybody, with the count past one.
    static void addSweepBadge(hostkit::Node* row, int times);

    hostkit::AtlasText* roundText_ = nullptr;
    hostkit::Image* title_ = nullptr;
    def* record_ = nullptr;
    hostkit::Node* panel_ = nullptr;
    hostkit::Button* hideBtn_ = nullptr;
    bool continuePending_ = false;
};

} // namespace GPoker
