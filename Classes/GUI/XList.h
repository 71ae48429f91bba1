#pragma once
// The list adapter: a subclass tells how many items a list view holds and fills each one; the
// adapter makes the items from the item model and routes the list view's events to it.

#include "hostkit/scene/Node.h"
#include "hostkit/ui/Containers.h"

class XList : public hostkit::Node {
public:
    XList();
    ~XList() override;

    // False when either is null (the flag is not used). Otherwise takes the list over, asks
    // for the item count and, when it is above 0, rebuilds the items and fills each in turn;
    // the first fill that fails stops and answers false.
    virtual bool Initialize(hostkit::ListView* listView, hostkit::Widget* itemModel, bool flag);
    // A clone of the item model appended to the list; null without a model.
    virtual hostkit::Widget* getNewList();
    // The number of items the list should hold, written into count.
    virtual void getItemCount(int& count) = 0;
    // Fills one item made from the model; false stops the filling.
    virtual bool fillItem(hostkit::Widget* item) = 0;
    virtual void selectedItemEvent(hostkit::Ref* sender, hostkit::ListEvent event);
    virtual void _selectedItemEvent(hostkit::Ref* sender, hostkit::ScrollEvent event);

    hostkit::ListView* getListView() const { return listView_.get(); }
    hostkit::Widget* getItemModel() const { return itemModel_.get(); }
    int getCount() const { return count_; }
    int getMadeCount() const { return made_; }

private:
    // Held so that the handlers set on the list can be taken off again when this goes.
    hostkit::RefPtr<hostkit::ListView> listView_;
    hostkit::RefPtr<hostkit::Widget> itemModel_;
    int count_ = 0;
    int made_ = 0;
};
