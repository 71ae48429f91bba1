/*
 * Shows a picture file or sprite frame by name in a widget. Both loading paths only measure the
 * picture at first; name, source and size are stored together once the lookup has succeeded, and
 * the widget is then fitted to that size.
 */
#include "hostkit/ui/Image.h"

#include "hostkit/base/Log.h"

namespace hostkit {

Image::Image() {
    setAnchor({0.5f, 0.5f});
}

bool Image::init() {
    return Widget::init();
}

bool Image::init(const std::string& name, PictureSource source) {
    return Widget::init() && loadPicture(name, source);
}

bool Image::loadPicture(const std::string& name, PictureSource source) {
    Size size;
    if (source == PictureSource::Frame) {
        SpriteFrame* frame = SpriteFrameCache::get().find(name);
        if (!frame) {
            log("Image \"%s\": no sprite frame named %s", this->name().c_str(), name.c_str());
            return false;
        }
        size = frame->size();
    } else if (!pictureSize(name, "Image \"" + this->name() + "\"", &size)) {
        return false;
    }
    // Nothing above touches a field, so a failed load keeps the earlier picture. pictureSize_ must
    // be set before fitToContent() reads it.
    picture_ = name;
    source_ = source;
    pictureSize_ = size;
    fitToContent();
    return true;
}

void Image::fitToContent() {
    if (sizeFollowsContent())
        setFittedSize(pictureSize_);
}

Widget* Image::makeInstance() const {
    Image* i = new Image();
    i->init();
    return i;
}

void Image::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    // The cast is unchecked: source must really be an Image.
    const auto& i = static_cast<const Image&>(source);
    picture_ = i.picture_;
    source_ = i.source_;
    pictureSize_ = i.pictureSize_;
}

} // namespace hostkit
