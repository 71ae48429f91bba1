#pragma once
// The wait overlay: a turning picture and a text over a shade, swallowing every touch below it.
// It hangs on its parent under tag and z order 99999999.

#include "GUI/Base/VXLayer.h"

#include <string>

namespace hostkit {
class ColorLayer;
class Text;
} // namespace hostkit

class LoadingLayer : public VX::VXLayer {
public:
    static constexpr int kLoadingTag = 99999999;

    // A second call on the same parent only changes the text of the overlay there. Null for a
    // null parent, or when the child under the tag is something else (left as it is).
    static LoadingLayer* createLoading(hostkit::Node* parent, const std::string& text,
                                       const std::string& picture);
    static void removeLoading(hostkit::Node* parent);
    // The variant over a background picture with a fading colour layer; not added anywhere.
    static LoadingLayer* createLoading(const std::string& text, const std::string& picture,
                                       const std::string& background);

    LoadingLayer();
    ~LoadingLayer() override;
    bool init() override;

    void setText(const std::string& text);
    void createDialog(const std::string& text, const std::string& picture);
    void createDialog(const std::string& text, const std::string& picture,
                      const std::string& background);

    hostkit::Text* getTextWidget() const { return text_; }

private:
    void fadeStep(float dt);

    int fadeStep_ = 0;
    hostkit::Text* text_ = nullptr;
    hostkit::ColorLayer* fadeLayer_ = nullptr;
};
