#pragma once
// A picture widget: shows a picture file or a frame of a loaded sprite sheet, and remembers the
// name it shows (the file name, or the frame name). Its size follows the picture until a content
// size is set. Not touch-enabled until asked.

#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Widget.h"

#include <string>

namespace hostkit {

enum class PictureSource { File, Frame };

class Image : public Widget {
public:
    Image();
    bool init() override; // no picture
    // False (with a log line) when the picture file or the frame cannot be found.
    bool init(const std::string& name, PictureSource source = PictureSource::File);

    // False (with a log line, nothing changed) when it cannot be found.
    bool loadPicture(const std::string& name, PictureSource source = PictureSource::File);
    // The file or frame name shown; "" when none.
    const std::string& pictureName() const { return picture_; }
    PictureSource pictureSource() const { return source_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    std::string picture_;
    PictureSource source_ = PictureSource::File;
    Size pictureSize_;
};

} // namespace hostkit
