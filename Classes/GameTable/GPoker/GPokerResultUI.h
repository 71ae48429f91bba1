#pragma once
// The screen that closes a room: every player's room total, what extending the room costs
// against the own room cards and gold, and the buttons to share a screenshot of the result,
// extend the room, continue after an extension and leave. After the last round it is built
// from the round's score record; for a room dissolved or lost it is built empty (init()) and
// filled from the seat table or the players' totals, in the dissolved form. Always a child of
// the running scene at z order kZOrder, named kName. Main thread only.

#include "GUI/Base/VXLayer.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace hostkit {
class Button;
class Ref;
class Widget;
} // namespace hostkit
class def;
class Levels;
class LevelManage;

namespace GPoker {

class GPokerResultUI : public VX::VXLayer {
public:
    static constexpr const char* kName = "GPokerResultUI";
    static constexpr int kZOrder = 10000;
    static constexpr const char* kLayout = "Game05.csb";
    static constexpr const char* kShareFile = "share.png";
    static constexpr const char* kScreenshotKey = "screenshot";

    GPokerResultUI();
    ~GPokerResultUI() override;

    // The last-round form from the score record of the round (borrowed, read here only).
    static GPokerResultUI* create(def* scores);
    // The layout without players, for the dissolved forms.
    bool init() override;
    // The layer base's init, then loadUI.
    bool init(def* scores);

    virtual hostkit::Widget* getRenderImg() const { return renderImg_; }
    virtual void setRenderImg(hostkit::Widget* image) { renderImg_ = image; }

    bool addUI();
    bool loadUI(def* scores);
    // The dissolved forms' players from the seat records or the players' totals (taken and
    // freed).
    void initUIBySeatInfo(LevelManage* seats);
    void initUI(LevelManage* totals);
    // Continue closes the screen; extend and leave are hidden. True.
    bool connectFailedUI();

    void showContinueBtn();
    void setRebuyEnabled(bool enabled);
    // Nothing calls it.
    void hideRebuyButton();
    // Nothing calls it; does nothing.
    void refreshData(def*) {}
    void verifyRebuyBtnEnabled();

    void onShare(hostkit::Ref* sender);
    void onReBuy(hostkit::Ref* sender);
    void onLeave(hostkit::Ref* sender);

    // Draws the render image into an RGBA target of the visible size and saves it as a PNG of
    // that name in the writable folder; on success `done` gets the full path on the next tick
    // of the running scene. False, with nothing scheduled, when the picture was not written.
    bool saveScreenshot(const std::string& name, std::function<void(const std::string&)> done);
    // Shares the saved picture to WeChat.
    void printScreenSuccess(const std::string& path);

    int getCardsNeeded() const { return cardsNeeded_; }
    bool isAffordable() const { return affordable_; }
    hostkit::Button* getRebuyButton() const { return rebuyBtn_; }
    hostkit::Button* getContinueButton() const { return continueBtn_; }
    hostkit::Button* getLeaveButton() const { return leaveBtn_; }

private:
    // The steps addUI and loadUI share; false (the internal-fault box shown) without the layout.
    bool buildLayout();
    // Rows of a dissolved form; each entry account, nickname and points text.
    struct Player {
        std::string account;
        std::string nickname;
        std::string points;
    };
    void showDissolvedRows(const std::vector<Player>& players);
    // What the continue button does before connectFailedUI: the table screen's continue
    // events, the second one only for the last-round form.
    void onContinue(bool lastRound);
    hostkit::Node* rowPanel() const;

    hostkit::Widget* renderImg_ = nullptr;
    hostkit::Button* rebuyBtn_ = nullptr;
    hostkit::Button* continueBtn_ = nullptr;
    hostkit::Button* leaveBtn_ = nullptr;
    int gold_ = 0;
    int cards_ = 0;
    int cardsNeeded_ = INT_MAX;
    int goldPerCard_ = INT_MAX;
    bool affordable_ = false;
};

} // namespace GPoker
