#pragma once
// Small state widgets.
//
//   CheckBox    a box that a finished touch ticks or unticks, reporting selected or unselected
//               after the touch and click handlers. Setting the state from code reports nothing.
//               Touch-enabled from the start; its size follows its picture.
//   LoadingBar  a bar filled to a percentage (0 to 100); its size follows its picture.

#include "hostkit/ui/Widget.h"

#include <functional>
#include <string>

namespace hostkit {

enum class CheckEvent { Selected, Unselected };

class CheckBox : public Widget {
public:
    using StateHandler = std::function<void(Ref* sender, CheckEvent event)>;

    CheckBox();
    bool init() override;
    // False (with a log line) when the picture cannot be loaded.
    bool init(const std::string& picture);

    bool setPicture(const std::string& picture);
    const std::string& picture() const { return picture_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    void setStateHandler(StateHandler handler) { stateHandler_ = std::move(handler); }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;
    void afterRelease() override;

private:
    std::string picture_;
    Size pictureSize_;
    bool selected_ = false;
    StateHandler stateHandler_;
};

class LoadingBar : public Widget {
public:
    LoadingBar();
    bool init() override;
    bool init(const std::string& picture, float percent = 0);

    bool setPicture(const std::string& picture);
    const std::string& picture() const { return picture_; }
    // Clamped to 0..100; NaN counts as 0.
    void setPercent(float percent);
    float percent() const { return percent_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    std::string picture_;
    Size pictureSize_;
    float percent_ = 0;
};

} // namespace hostkit
