/*
 * Fills a list view from a subclass's data: Initialize takes the list over, asks getItemCount for
 * the size, clones the model that often and passes each item to fillItem. The list's events come
 * back through handlers that point at this adapter, so they are taken off when it goes or moves to
 * another list.
 */
#include "GUI/XList.h"

XList::XList() = default;

XList::~XList() {
    // The list may outlive this adapter; its handlers must not call into it then.
    if (listView_) {
        listView_->setListHandler(nullptr);
        listView_->setScrollHandler(nullptr);
    }
}

bool XList::Initialize(hostkit::ListView* listView, hostkit::Widget* itemModel, bool) {
    if (!listView || !itemModel)
        return false;
    // A list given up for another must lose its handlers; the same list given again just gets new
    // ones below.
    if (listView_ && listView_.get() != listView) {
        listView_->setListHandler(nullptr);
        listView_->setScrollHandler(nullptr);
    }
    listView_ = listView;
    itemModel_ = itemModel;
    listView->setTouchEnabled(true);
    listView->setListHandler([this](hostkit::Ref* sender, hostkit::ListEvent event) {
        selectedItemEvent(sender, event);
    });
    listView->setScrollHandler([this](hostkit::Ref* sender, hostkit::ScrollEvent event) {
        _selectedItemEvent(sender, event);
    });
    listView->setItemModel(itemModel);

    // Zeroed first, so a subclass that writes nothing counts as having no items; the list's
    // present items then stay.
    count_ = 0;
    getItemCount(count_);
    if (count_ <= 0)
        return true;

    listView->removeAllItems();
    for (int i = 0; i < count_; ++i)
        listView->pushDefaultItem();
    made_ = static_cast<int>(listView->itemCount());
    // The fill may change the list; go by the items as they were made.
    const std::vector<hostkit::Widget*> items = listView->items();
    // Holds a reference to each item, so one that a fill removes from the list is still alive when
    // its turn comes.
    std::vector<hostkit::RefPtr<hostkit::Widget>> keep(items.begin(), items.end());
    for (hostkit::Widget* item : items) {
        item->setTouchEnabled(true);
        // With five items, a false on the third leaves two filled and the last two in the list
        // unfilled.
        if (!fillItem(item))
            return false;
    }
    return true;
}

hostkit::Widget* XList::getNewList() {
    if (!itemModel_ || !listView_)
        return nullptr;
    hostkit::Widget* item = itemModel_->clone();
    if (!item)
        return nullptr;
    // The new item is neither passed to fillItem nor added to the counts.
    listView_->pushItem(item);
    return item;
}

void XList::selectedItemEvent(hostkit::Ref*, hostkit::ListEvent) {}

void XList::_selectedItemEvent(hostkit::Ref*, hostkit::ScrollEvent) {}
