#pragma once
// A developer's panel: a black full-screen layout with a column of text buttons, each opening
// one screen of the game with sample data where the screen needs data. Dragging moves the column;
// the back key empties the panel. Nothing in the game creates it. Main thread only.

#include "hostkit/scene/Events.h"
#include "hostkit/ui/Containers.h"

#include <functional>
#include <string>
#include <vector>

namespace hostkit {
class Button;
}

class TestLayer : public hostkit::Panel {
public:
    static constexpr float kTitleSize = 30;
    static constexpr float kRowHeight = 45;
    static constexpr int kScreenZ = 10;
    static constexpr const char* kResultName = "GPokerResultUI";
    static constexpr const char* kScreenshotKey = "screenshot";
    static constexpr const char* kScreenshotFile = "test.png";

    TestLayer();
    ~TestLayer() override;

    bool init() override;
    void onEnter() override;

    // A button without pictures, titled, placed below the ones before it.
    void addTestBtn(const std::string& title, std::function<void()> callback);
    bool onTouchBegan(const hostkit::Touch& touch);
    void onTouchMoved(const hostkit::Touch& touch);
    void onTouchEnded(const hostkit::Touch& touch);
    void onKeypadKeyPressed(int keyCode);
    // Draws the result screen's picture into a PNG of the writable folder; `done` gets the full
    // path on the next frame. False, and nothing saved, without an open result screen.
    bool saveScreenshot(const std::string& file, std::function<void(const std::string&)> done);
    void printScreenSuccess(const std::string& path);

    void testServer();
    void userInfo();
    void record();
    void createRoom();
    void gameresult();
    void printScreen();
    void gamePromote();
    void ReconnectLoading();
    void testHelp();
    void inviteCodeInput();
    void shootAnimation();
    void shootAnimation12();
    void shootAnimation13();
    void shootAnimation14();
    void shootAnimation21();
    void shootAnimation23();
    void shootAnimation24();
    void shootAnimation31();
    void shootAnimation32();
    void shootAnimation34();
    void shootAnimation41();
    void shootAnimation42();
    void shootAnimation43();

    const std::vector<hostkit::Button*>& getButtons() const { return buttons_; }

private:
    // The showdown without a table, and one shot from seat to seat.
    void shoot(int shooter, int target);

    std::vector<hostkit::Button*> buttons_;
    float lastTouchY_ = 0;
    hostkit::ListenerId keyboard_ = 0;
};
