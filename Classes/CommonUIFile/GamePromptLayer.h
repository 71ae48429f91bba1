#pragma once
// The modal prompt: a title, a text and one button (confirm) or two (yes and no), with their
// callbacks. It hangs on the running scene under tag and z order 100000000.

#include "GUI/Base/VXLayer.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/ui/Widget.h"

#include <functional>
#include <string>

namespace hostkit {
class Button;
class Text;
} // namespace hostkit

class GamePromptLayer : public VX::VXLayer {
public:
    static constexpr int kPromptTag = 100000000;

    static GamePromptLayer* createWithOne();
    static GamePromptLayer* createWithTwo();

    GamePromptLayer();
    ~GamePromptLayer() override;

    bool init() override;
    // Stores the type and both texts, then shows the prompt.
    void init(int type, const std::string& content, const std::string& title);
    void show();
    // Adds the prompt to the running scene (none: nothing happens) and sets the text.
    void showPrompt(const std::string& content);
    void showPromptWithoutAdd(const std::string& content);
    void setPrompt(const std::string& content);
    void setPrompt(const std::string& content, const std::string& fontName, int fontSize);
    // The titles of the yes and the confirm button.
    void setButtonTitle(const std::string& title);

    void setCallBack(std::function<void()> callback) { confirm_ = std::move(callback); }
    void setCancelBack(std::function<void()> callback) { cancel_ = std::move(callback); }
    void setYesCallBack(std::function<void(int)> callback) { yes_ = std::move(callback); }
    void setNoCallBack(std::function<void(int)> callback) { no_ = std::move(callback); }

    // The retry pictures on the yes button, enabled or not.
    void changeButton(bool enabled);
    void closePrompt();
    void menuEventCallBack(hostkit::Ref* sender, hostkit::TouchPhase phase);
    // Closes without callbacks when a touch ends.
    void ExitEventCallBack(hostkit::Ref* sender, hostkit::TouchPhase phase);

    int getPromptType() const { return type_; }
    bool isTwoButtons() const { return twoButtons_; }
    hostkit::Text* getTitleText() const { return title_; }
    hostkit::Text* getContentText() const { return content_; }

private:
    static GamePromptLayer* make(bool twoButtons);

    hostkit::Rect rect_;
    hostkit::Text* title_ = nullptr;
    hostkit::Text* content_ = nullptr;
    hostkit::Button* button2_ = nullptr;
    hostkit::Button* button3_ = nullptr;
    hostkit::Button* button1_ = nullptr;
    hostkit::Node* base_ = nullptr;
    bool twoButtons_ = false;
    std::function<void()> confirm_;
    std::function<void()> cancel_;
    std::function<void(int)> yes_;
    std::function<void(int)> no_;
    int type_ = 0;
    std::string contentText_;
    std::string titleText_;
    // One press per prompt: the buttons stay live during the closing animation.
    bool pressed_ = false;
};
