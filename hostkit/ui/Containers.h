#pragma once
// Container widgets.
//
//   Panel       a holder with an optional solid background (colour and opacity) and clipping.
//   ScrollView  a panel whose scrollable area (the inner size) may exceed its content size;
//               a drag on it (when touch-enabled) or on a widget inside it reports scrolling.
//   ListView    a scroll view whose widget children are its items, stacked from the top in the
//               order they were pushed. Items are pushed as given or as clones of the item model
//               ("default items"). Touching an item reports its selection.
//
// None of them is touch-enabled until asked; their children take touches as usual.

#include "hostkit/scene/Geometry.h"
#include "hostkit/ui/Widget.h"

#include <cstdint>
#include <functional>

namespace hostkit {

enum class BackgroundType { None, Solid };

class Panel : public Widget {
public:
    Panel();
    bool init() override;

    void setBackgroundType(BackgroundType type) { backgroundType_ = type; }
    BackgroundType backgroundType() const { return backgroundType_; }
    void setBackgroundColor(const Color3& color) { backgroundColor_ = color; }
    const Color3& backgroundColor() const { return backgroundColor_; }
    void setBackgroundOpacity(std::uint8_t opacity) { backgroundOpacity_ = opacity; }
    std::uint8_t backgroundOpacity() const { return backgroundOpacity_; }
    void setClipping(bool on) { clipping_ = on; }
    bool clipping() const { return clipping_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;

private:
    BackgroundType backgroundType_ = BackgroundType::None;
    Color3 backgroundColor_;
    std::uint8_t backgroundOpacity_ = 255;
    bool clipping_ = false;
};

enum class ScrollEvent { Scrolling };

class ScrollView : public Panel {
public:
    using ScrollHandler = std::function<void(Ref* sender, ScrollEvent event)>;

    bool init() override;

    // Never smaller than the content size: a smaller value is raised to it.
    void setInnerSize(const Size& size);
    Size innerSize() const;
    void setBounce(bool on) { bounce_ = on; }
    bool bounce() const { return bounce_; }
    void setScrollHandler(ScrollHandler handler) { scrollHandler_ = std::move(handler); }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void descendantTouched(Widget* source, TouchPhase phase) override;
    void touched(TouchPhase phase) override;
    void reportScroll();

private:
    Size inner_;
    bool bounce_ = false;
    ScrollHandler scrollHandler_;
};

enum class ListEvent { SelectionStarted, SelectionEnded };

class ListView : public ScrollView {
public:
    using ListHandler = std::function<void(Ref* sender, ListEvent event)>;

    bool init() override;

    // The model is kept (retained) apart from the tree; removing the widget it came from
    // leaves it usable.
    void setItemModel(Widget* model);
    Widget* itemModel() const { return model_.get(); }
    // Appends a clone of the model; null (with a log line) without a model.
    Widget* pushDefaultItem();
    // Appends the widget (which must not have a parent).
    void pushItem(Widget* item);
    void insertItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeAllItems();
    // The widget children, in order.
    std::vector<Widget*> items() const;
    size_t itemCount() const;
    // Null when out of range.
    Widget* itemAt(size_t index) const;
    // -1 when the widget is not an item.
    long indexOf(const Widget* item) const;
    void setItemGap(float gap);
    float itemGap() const { return gap_; }

    void setListHandler(ListHandler handler) { listHandler_ = std::move(handler); }
    // The item of the last selection, -1 before any.
    long selectedIndex() const { return selected_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void descendantTouched(Widget* source, TouchPhase phase) override;

private:
    // Stacks the items from the top and grows the inner size to hold them.
    void arrange();

    RefPtr<Widget> model_;
    float gap_ = 0;
    long selected_ = -1;
    ListHandler listHandler_;
};

} // namespace hostkit
