/*
 * Fills a panel with a column of buttons whose callbacks each run one test method. Most of those
 * methods create a screen and add it as a child at kScreenZ, above the buttons' order of 1.
 * Touches shift the whole panel, and with it the buttons and any open screen. The screenshot test
 * depends on order: gameresult must have added its screen under kResultName first, because
 * saveScreenshot finds it by that name.
 */
#include "Test/TestLayer.h"

#include "CommonUIFile/GameHelp.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/InviteCodeInput.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"

TestLayer::TestLayer() = default;

TestLayer::~TestLayer() = default;

bool TestLayer::init() {
    if (!hostkit::Panel::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    setContentSize(hostkit::Director::get().visibleSize());
    if (auto* black = hostkit::create<hostkit::ColorLayer>(hostkit::Color4{0, 0, 0, 255}))
        add(black);

    hostkit::TouchListener touches;
    touches.onBegan = [this](const hostkit::Touch& t) { return onTouchBegan(t); };
    touches.onMoved = [this](const hostkit::Touch& t) { onTouchMoved(t); };
    touches.onEnded = [this](const hostkit::Touch& t) { onTouchEnded(t); };
    hostkit::Director::get().events().addTouchListener(this, std::move(touches));

    // The order of these calls is the order on screen, since each button takes the next row down.
    addTestBtn("Test Button", [this] { testServer(); });
    addTestBtn("Test PlayerInfo", [this] { userInfo(); });
    addTestBtn("Test Record", [this] { record(); });
    addTestBtn("Test Create Room", [this] { createRoom(); });
    addTestBtn("Test Game Result", [this] { gameresult(); });
    addTestBtn("Test PrintScreen", [this] { printScreen(); });
    addTestBtn("Test GamePromote", [this] { gamePromote(); });
    addTestBtn("Test ReconnectLoading", [this] { ReconnectLoading(); });
    addTestBtn("Test help", [this] { testHelp(); });
    addTestBtn("Test InviteCode", [this] { inviteCodeInput(); });
    addTestBtn("Test shootAnimation12", [this] { shootAnimation12(); });
    addTestBtn("Test shootAnimation13", [this] { shootAnimation13(); });
    addTestBtn("Test shootAnimation14", [this] { shootAnimation14(); });
    addTestBtn("Test shootAnimation21", [this] { shootAnimation21(); });
    addTestBtn("Test shootAnimation23", [this] { shootAnimation23(); });
    addTestBtn("Test shootAnimation24", [this] { shootAnimation24(); });
    addTestBtn("Test shootAnimation31", [this] { shootAnimation31(); });
    addTestBtn("Test shootAnimation32", [this] { shootAnimation32(); });
    addTestBtn("Test shootAnimation34", [this] { shootAnimation34(); });
    addTestBtn("Test shootAnimation41", [this] { shootAnimation41(); });
    addTestBtn("Test shootAnimation42", [this] { shootAnimation42(); });
    addTestBtn("Test shootAnimation43", [this] { shootAnimation43(); });
    return true;
}

void TestLayer::onEnter() {
    hostkit::Panel::onEnter();
    // onEnter runs again each time the panel re-enters a scene. A nonzero id means the key
    // listener is already registered, and a second one would handle each key press twice.
    if (keyboard_ != 0)
        return;
    hostkit::KeyListener keys;
    keys.onPressed = [this](int keyCode) { onKeypadKeyPressed(keyCode); };
    keyboard_ = hostkit::Director::get().events().addKeyListener(this, std::move(keys));
}

void TestLayer::addTestBtn(const std::string& title, std::function<void()> callback) {
    auto* button = hostkit::create<hostkit::Button>();
    if (button == nullptr)
        return;
    button->setTitle(title);
    button->setTitleFontSize(kTitleSize);
    button->setClickHandler([callback](hostkit::Ref*) {
        // Calling an empty std::function throws, so a button added without a callback simply does
        // nothing.
        if (callback)
            callback();
    });
    add(button, 1);
    buttons_.push_back(button);
    const hostkit::Size visible = hostkit::Director::get().visibleSize();
    // The button is already counted in buttons_, so the first one sits one row below the top. With
    // a visible height of 640, the first is at 595 and the second at 550. The 22nd lands at 640 -
    // 990 = -350, below the screen, which is why the column can be dragged.
    button->setPosition(visible.width / 2,
                        visible.height - kRowHeight * static_cast<float>(buttons_.size()));
}

bool TestLayer::onTouchBegan(const hostkit::Touch& touch) {
    // Remembers where the drag starts, so the first move shifts the panel by the finger's step and
    // does not make it jump. Returning true claims the touch, which lets the move events follow.
    lastTouchY_ = touch.location.y;
    return true;
}

void TestLayer::onTouchMoved(const hostkit::Touch& touch) {
    // Moves by the change since the last event: from 200 to 230 raises the panel by 30. The stored
    // position must be updated afterwards, or earlier steps would be added again. There is no
    // limit at either end.
    setPositionY(position().y + (touch.location.y - lastTouchY_));
    lastTouchY_ = touch.location.y;
}

void TestLayer::onTouchEnded(const hostkit::Touch&) {}

void TestLayer::onKeypadKeyPressed(int keyCode) {
    if (keyCode != hostkit::kKeyBack)
        return;
    // Removes the background and any open screen along with the buttons. buttons_ holds plain
    // pointers to those children, so it has to be emptied too; a button added later then starts at
    // the first row again.
    removeAllChildren();
    buttons_.clear();
}

// Works in two stages: the picture is drawn and saved at once, while the callback is left to the
// scheduler. A false result means that done will not be called.
bool TestLayer::saveScreenshot(const std::string& file,
                               std::function<void(const std::string&)> done) {
    auto* result = dynamic_cast<GPoker::GPokerResultUI*>(childByName(kResultName));
    hostkit::Node* picture = result ? result->getRenderImg() : nullptr;
    // Without the result screen there is nothing to capture.
    if (picture == nullptr)
        return false;
    const hostkit::Size visible = hostkit::Director::get().visibleSize();
    // The reference keeps the render target alive until the file has been written, and releases it
    // on each way out. The target is as large as the visible area, so parts of the picture outside
    // that area are not captured.
    hostkit::RefPtr<hostkit::RenderTexture> target(hostkit::create<hostkit::RenderTexture>(
        static_cast<int>(visible.width), static_cast<int>(visible.height)));
    if (!target)
        return false;
    // Starts from fully transparent pixels, so areas the picture does not cover stay transparent
    // in the image.
    target->clear(hostkit::Color4{0, 0, 0, 0});
    target->draw(picture);
    if (!target->saveToFile(file))
        return false;
    // saveToFile gets the bare file name, while the callback needs the full path.
    const std::string path = hostkit::Files::get().writablePath() + file;
    scheduleOnce(
        kScreenshotKey,
        [done, path](float) {
            if (done)
                done(path);
        },
        0);
    return true;
}

void TestLayer::printScreenSuccess(const std::string&) {}

void TestLayer::testServer() {}

void TestLayer::userInfo() {
    if (auto* info = hostkit::create<GPoker::GPokerPlayerInfoLayer>()) {
        info->refreshData("Test", "123455", "127.0.0.1", "Dialog/Ok.png");
        add(info, kScreenZ);
    }
}

void TestLayer::record() {
    if (auto* records = hostkit::create<GameRecord>())
        add(records, kScreenZ);
}

void TestLayer::createRoom() {
    if (auto* join = JoinGameLayer::create())
        add(join, kScreenZ);
}

// Created with a null table. The name given here is what lets saveScreenshot find the screen
// later.
void TestLayer::gameresult() {
    if (auto* result = GPoker::GPokerResultUI::create(nullptr))
        add(result, kScreenZ, kResultName);
}

void TestLayer::printScreen() {
    // The result is ignored, so pressing the button without an open result screen has no visible
    // effect.
    saveScreenshot(kScreenshotFile, [this](const std::string& path) { printScreenSuccess(path); });
}

void TestLayer::gamePromote() {
    if (auto* prompt = GamePromptLayer::createWithTwo())
        add(prompt, kScreenZ);
}

void TestLayer::ReconnectLoading() {
    // The leading :: is required: inside this class the plain name means the method, which hides
    // the global class.
    if (auto* overlay = ::ReconnectLoading::create(nullptr)) {
        overlay->autoRun(2.0f);
        add(overlay);
    }
}

void TestLayer::testHelp() {
    if (auto* help = hostkit::create<GameHelp>())
        add(help, kScreenZ);
}

void TestLayer::inviteCodeInput() {
    if (auto* code = InviteCodeInput::create())
        add(code, kScreenZ);
}

// Each shot builds a new showdown, also with a null table, and attaches it before the aim starts.
// Earlier showdowns are not removed here, so they stay beneath until something else removes them.
void TestLayer::shoot(int shooter, int target) {
    GPoker::CompareUI* showdown = GPoker::CompareUI::create(nullptr);
    if (showdown == nullptr)
        return;
    add(showdown, kScreenZ);
    showdown->gunAiming(shooter, target);
}

void TestLayer::shootAnimation() {
    shoot(3, 4);
}

// In this method and those below, the two digits are the shooter and the target. Together they
// cover the 12 ordered pairs of four different seats.
void TestLayer::shootAnimation12() {
    shoot(1, 2);
}

void TestLayer::shootAnimation13() {
    shoot(1, 3);
}

void TestLayer::shootAnimation14() {
    shoot(1, 4);
}

void TestLayer::shootAnimation21() {
    shoot(2, 1);
}

void TestLayer::shootAnimation23() {
    shoot(2, 3);
}

void TestLayer::shootAnimation24() {
    shoot(2, 4);
}

void TestLayer::shootAnimation31() {
    shoot(3, 1);
}

void TestLayer::shootAnimation32() {
    shoot(3, 2);
}

void TestLayer::shootAnimation34() {
    shoot(3, 4);
}

void TestLayer::shootAnimation41() {
    shoot(4, 1);
}

void TestLayer::shootAnimation42() {
    shoot(4, 2);
}

void TestLayer::shootAnimation43() {
    shoot(4, 3);
}
