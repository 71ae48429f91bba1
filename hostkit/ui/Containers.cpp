/*
 * Implements three containers, each built on the one before: a panel with background settings, a
 * scroll view with an inner size and scroll reports, and a list that stacks its widget children.
 * The list keeps no item vector; items() filters the children on each call, and the other item
 * methods build on it. Changes to items or gap through the list's methods end in arrange, which
 * sets the inner size and the positions. Touches on descendants go through the scroll report
 * before the list works out a selection.
 */
#include "hostkit/ui/Containers.h"

#include "hostkit/base/Log.h"

#include <algorithm>

namespace hostkit {

// ---- Panel

Panel::Panel() = default;

bool Panel::init() {
    return Widget::init();
}

Widget* Panel::makeInstance() const {
    Panel* p = new Panel();
    p->init();
    return p;
}

void Panel::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& p = static_cast<const Panel&>(source);
    backgroundType_ = p.backgroundType_;
    backgroundColor_ = p.backgroundColor_;
    backgroundOpacity_ = p.backgroundOpacity_;
    clipping_ = p.clipping_;
}

// ---- ScrollView

bool ScrollView::init() {
    return Panel::init();
}

void ScrollView::setInnerSize(const Size& size) {
    inner_ = size;
}

Size ScrollView::innerSize() const {
    const Size& s = contentSize();
    // The stored size stays as given and is raised per axis on reading, so it follows later
    // changes of the content size. A stored 300x200 with a content size of 400x100 gives 400x200.
    return Size(std::max(inner_.width, s.width), std::max(inner_.height, s.height));
}

void ScrollView::reportScroll() {
    ScrollHandler handler = scrollHandler_;
    if (handler)
        handler(this, ScrollEvent::Scrolling);
}

void ScrollView::descendantTouched(Widget*, TouchPhase phase) {
    if (phase == TouchPhase::Moved)
        reportScroll();
}

void ScrollView::touched(TouchPhase phase) {
    if (phase == TouchPhase::Moved)
        reportScroll();
}

Widget* ScrollView::makeInstance() const {
    ScrollView* s = new ScrollView();
    s->init();
    return s;
}

void ScrollView::copyFrom(const Widget& source) {
    Panel::copyFrom(source);
    const auto& s = static_cast<const ScrollView&>(source);
    inner_ = s.inner_;
    bounce_ = s.bounce_;
    scrollHandler_ = s.scrollHandler_;
}

// ---- ListView

bool ListView::init() {
    return ScrollView::init();
}

void ListView::setItemModel(Widget* model) {
    model_ = model;
}

Widget* ListView::pushDefaultItem() {
    if (!model_) {
        log("ListView \"%s\": no item model to push", name().c_str());
        return nullptr;
    }
    Widget* item = model_->clone();
    pushItem(item);
    return item;
}

void ListView::pushItem(Widget* item) {
    insertItem(item, itemCount());
}

void ListView::insertItem(Widget* item, size_t index) {
    if (!item || item->parent()) {
        log("ListView \"%s\": an item must be a widget without a parent", name().c_str());
        return;
    }
    // Children keep the order of adding, so items after the new place are re-added behind it.
    std::vector<RefPtr<Widget>> after;
    // With items A, B, C and a new X at 1, B and C are taken out, X is added and both return,
    // giving A, X, B, C. An index past the end leaves nothing to move, so the item is appended.
    std::vector<Widget*> current = items();
    for (size_t i = std::min(index, current.size()); i < current.size(); ++i)
        after.emplace_back(current[i]);
    // The references in after keep these widgets alive while they have no parent.
    for (auto& w : after)
        remove(w.get(), false);
    add(item, item->localZ());
    for (auto& w : after)
        add(w.get(), w->localZ());
    arrange();
}

void ListView::removeItem(size_t index) {
    Widget* item = itemAt(index);
    if (!item)
        return;
    remove(item);
    arrange();
}

void ListView::removeAllItems() {
    // items() returns a separate vector, so removing children does not disturb the loop. Children
    // that are not widgets stay.
    for (Widget* item : items())
        remove(item);
    arrange();
}

std::vector<Widget*> ListView::items() const {
    std::vector<Widget*> result;
    for (Node* child : children()) {
        if (auto* w = dynamic_cast<Widget*>(child))
            result.push_back(w);
    }
    return result;
}

size_t ListView::itemCount() const {
    return items().size();
}

Widget* ListView::itemAt(size_t index) const {
    std::vector<Widget*> all = items();
    return index < all.size() ? all[index] : nullptr;
}

long ListView::indexOf(const Widget* item) const {
    std::vector<Widget*> all = items();
    auto it = std::find(all.begin(), all.end(), item);
    return it == all.end() ? -1 : static_cast<long>(it - all.begin());
}

void ListView::setItemGap(float gap) {
    gap_ = gap;
    arrange();
}

void ListView::arrange() {
    std::vector<Widget*> all = items();
    float total = 0;
    for (size_t i = 0; i < all.size(); ++i)
        total += all[i]->contentSize().height * all[i]->scaleY() + (i ? gap_ : 0);
    // The height is recomputed from the items, so it also shrinks after a removal, but not below
    // the content height.
    setInnerSize(Size(innerSize().width, std::max(total, contentSize().height)));
    float top = innerSize().height;
    for (Widget* w : all) {
        Size s(w->contentSize().width * w->scaleX(), w->contentSize().height * w->scaleY());
        // The position is that of the anchor, so its offset is added to the item's lower left
        // corner. Two unscaled items 40 high with a gap of 10, in an inner height of 100 and with
        // anchors at 0.5, get y 80 and 30.
        w->setPosition(w->anchor().x * s.width, top - s.height + w->anchor().y * s.height);
        top -= s.height + gap_;
    }
}

void ListView::descendantTouched(Widget* source, TouchPhase phase) {
    ScrollView::descendantTouched(source, phase);
    if (phase != TouchPhase::Began && phase != TouchPhase::Ended)
        return;
    // The item is the child of the list on the way up from the touched widget.
    const Node* n = source;
    while (n && n->parent() != this)
        n = n->parent();
    // A walk that meets no child of this list ends at null, for which indexOf gives -1.
    long index = indexOf(dynamic_cast<const Widget*>(n));
    if (index < 0)
        return;
    // Stored before the handler runs, so selectedIndex already gives the touched item there.
    selected_ = index;
    ListHandler handler = listHandler_;
    if (handler)
        handler(this, phase == TouchPhase::Began ? ListEvent::SelectionStarted
                                                 : ListEvent::SelectionEnded);
}

Widget* ListView::makeInstance() const {
    ListView* l = new ListView();
    l->init();
    return l;
}

void ListView::copyFrom(const Widget& source) {
    ScrollView::copyFrom(source);
    const auto& l = static_cast<const ListView&>(source);
    // The copy takes its own clone of the model instead of sharing it. The selection is not
    // copied.
    if (l.model_)
        model_ = l.model_->clone();
    gap_ = l.gap_;
    listHandler_ = l.listHandler_;
}

} // namespace hostkit
