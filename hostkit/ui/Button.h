#pragma once
// A button: a picture per state (normal, pressed, disabled), an optional title, and a zoom
// while pressed. Its size follows the normal picture, or the title when it has no picture.
// Touch-enabled from the start.

#include "hostkit/ui/Widget.h"

#include <string>

namespace hostkit {

class Button : public Widget {
public:
    Button();
    bool init() override;
    // Pictures may be "" (none); false when a named picture cannot be loaded, which then stays
    // unset (the others are still set).
    bool init(const std::string& normal, const std::string& pressed = "",
              const std::string& disabled = "");

    bool setPictures(const std::string& normal, const std::string& pressed,
                     const std::string& disabled);
    bool setNormalPicture(const std::string& picture);
    bool setPressedPicture(const std::string& picture);
    bool setDisabledPicture(const std::string& picture);
    const std::string& normalPicture() const { return normal_; }
    const std::string& pressedPicture() const { return pressed_; }
    const std::string& disabledPicture() const { return disabled_; }
    // The picture of the current state, falling back to the normal one.
    const std::string& shownPicture() const;

    void setTitle(const std::string& title);
    const std::string& title() const { return title_; }
    void setTitleFont(const std::string& font) { titleFont_ = font; }
    const std::string& titleFont() const { return titleFont_; }
    void setTitleFontSize(float size);
    float titleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3& color) { titleColor_ = color; }
    const Color3& titleColor() const { return titleColor_; }

    // The zoom is shown only: it changes neither the scale nor the touch area.
    void setPressedZoom(bool on) { pressedZoom_ = on; }
    bool pressedZoom() const { return pressedZoom_; }
    void setPressedZoomFactor(float factor) { zoomFactor_ = factor; }
    float pressedZoomFactor() const { return zoomFactor_; }
    // 1, or the zoom factor while pressed with the zoom on.
    float shownZoom() const;

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    bool loadPicture(const std::string& picture, std::string& slot, Size* size);

    std::string normal_;
    std::string pressed_;
    std::string disabled_;
    Size normalSize_;
    std::string title_;
    std::string titleFont_;
    float titleFontSize_ = 20;
    Color3 titleColor_;
    bool pressedZoom_ = false;
    float zoomFactor_ = 1.1f;
};

} // namespace hostkit
