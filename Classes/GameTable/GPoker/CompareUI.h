#pragma once
// The showdown of a round: one panel per player; the front rows, then the middle rows, then
// the back rows are turned over 3 s apart with their categories and row points (a hand with a
// special type shows everything at once); the undealt cards lie on the empty places of two-
// and three-seat tables; then each shot plays for 2 s, and the round result panel opens over
// the showdown. The score record of the round is the showdown's own. Main thread only.

#include "GUI/Base/VXLayer.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "hostkit/scene/Geometry.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hostkit {
class Timeline;
}
class def;

namespace GPoker {

class ComparePlayerUI;
class GameTableLogic;

class CompareUI : public VX::VXLayer {
public:
    static constexpr int kZOrder = 100;
    static constexpr int kPanels = 4;
    static constexpr const char* kLayout = "Game03.csb";
    static constexpr double kRowSeconds = 3.0;
    static constexpr double kShotSeconds = 2.0;

    CompareUI();
    ~CompareUI() override;

    // The table controller is not owned; null for a showdown without a table (the developer
    // panel's), which then places no hands.
    static CompareUI* create(GameTableLogic* logic);
    bool init(GameTableLogic* logic);
    bool init() override;

    // Starts the showdown. The hands are copied; the score record is taken (as SetCompLv).
    void SetGameResult(int gameNum, std::unordered_map<std::string, MY_DEAL>* hands, def* scores,
                       hostkit::Point* seatPositions);
    // Takes the score record, freeing one held before; DelCompLv frees it now.
    void SetCompLv(def* scores);
    void DelCompLv();
    def* GetCompLv() const { return scores_; }
    bool getOnCompare() const { return onCompare_; }
    void setGameContinue();
    // One shot, panels 1 to 4.
    void gunAiming(int shooter, int target);

    void stepOne();
    void stepTwo();
    void stepThree();
    void playAnimation();
    // Straight to the end without shots; nothing calls it.
    void playSpecialAnimation();
    void oneAnimationFinish();
    void EndFinish();
    void hideShotAnimation();
    void CalculatePlayCards(std::unordered_map<std::string, MY_DEAL>* hands);
    void showSuplusCards(const std::vector<POKER>& cards, int panel);

    ComparePlayerUI* getPanel(int index) const;
    const std::vector<int>& getShots() const { return shots_; }
    hostkit::Node* getBase() const { return base_; }

private:
    // One row of every hand: 0 front, 1 middle, 2 back.
    void showRow(int row);
    // The seat's panel of a hand, or -1.
    int panelOf(const MY_DEAL& hand) const;

    hostkit::Node* root_ = nullptr;
    hostkit::Node* base_ = nullptr;
    GameTableLogic* logic_ = nullptr;
    std::array<std::unique_ptr<ComparePlayerUI>, kPanels> panels_;
    std::unordered_map<std::string, MY_DEAL> hands_;
    def* scores_ = nullptr;
    std::array<hostkit::Point, kPanels> seatPositions_{};
    std::vector<int> shots_;
    size_t nextShot_ = 0;
    hostkit::Timeline* timeline_ = nullptr;
    int round_ = 0;
    bool onCompare_ = false;
    bool continuePending_ = false;
    // A step found the hands corrupt and sent the player away: nothing more plays.
    bool abandoned_ = false;
};

} // namespace GPoker
