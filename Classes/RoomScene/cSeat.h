#pragma once
// One seat widget of the older room view: the avatar with the master badge, the name and the
// money. Its layout is the seat holder's child whose tag is the seat key. Main thread only.

#include <string>

namespace hostkit {
class Node;
}

class cSeat {
public:
    cSeat() = default;
    cSeat(const cSeat&) = delete;
    cSeat& operator=(const cSeat&) = delete;

    // Finds the seat's widgets: head holder (tag 1, with the avatar 1 and the badge 2), name
    // (tag 2), money holder (tag 3, with the money text 1). False when one is missing.
    bool initSeat(hostkit::Node* layout);
    void setMaster(bool master);
    void setMoney(int money);
    // Back to the picture the avatar showed before its first change.
    void OutHead();

    // The seat's own operations used by its manager.
    bool setHead(const std::string& file);
    void setName(const std::string& text);

    hostkit::Node* getLayout() const { return layout_; }
    hostkit::Node* getHead() const { return head_; }
    hostkit::Node* getName() const { return name_; }
    hostkit::Node* getMoney() const { return money_; }

private:
    hostkit::Node* avatar() const;

    hostkit::Node* head_ = nullptr;
    hostkit::Node* name_ = nullptr;
    hostkit::Node* money_ = nullptr;
    std::string defaultHead_;
    hostkit::Node* layout_ = nullptr;
};
