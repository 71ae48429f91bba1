/*
 * Maps seat keys to seat widgets and passes each change on to the right one. Changes that show a
 * player go through seat(), which makes the seat when needed, while Outplayer uses find() and so
 * never makes one just to empty it. The manager owns its seats but not the layout nodes under
 * them.
 */
#include "RoomScene/cSeatManager.h"

#include "Basic/SaturatedInt.h"
#include "RoomScene/cSeat.h"
#include "hostkit/scene/Node.h"

cSeatManager::cSeatManager(hostkit::Node* roomLayout) {
    hostkit::Node* n = roomLayout ? roomLayout->childByTag(5) : nullptr;
    n = n ? n->childByTag(1) : nullptr;
    holder_ = n ? n->childByTag(1) : nullptr;
}

cSeatManager::~cSeatManager() = default;

cSeat* cSeatManager::find(const std::string& key) const {
    if (!seats_)
        return nullptr;
    auto it = seats_->find(key);
    return it == seats_->end() ? nullptr : it->second.get();
}

cSeat* cSeatManager::seat(const std::string& key) {
    if (cSeat* found = find(key))
        return found;
    // The key read as a number is the child's tag: key "2" takes the child with tag 2.
    hostkit::Node* layout = holder_ ? holder_->childByTag(saturatedInt(key, 0)) : nullptr;
    auto made = std::make_unique<cSeat>();
    // A seat with a missing widget is not stored, so a later call tries again.
    if (layout == nullptr || !made->initSeat(layout))
        return nullptr;
    if (!seats_)
        seats_ = std::make_unique<std::unordered_map<std::string, std::unique_ptr<cSeat>>>();
    cSeat* out = made.get();
    (*seats_)[key] = std::move(made);
    return out;
}

bool cSeatManager::setMaster(const std::string& key) {
    cSeat* master = seat(key);
    if (master == nullptr)
        return false;
    // seats_ exists here, because seat() has just returned an entry of it.
    for (auto& [k, s] : *seats_)
        s->setMaster(s.get() == master);
    return true;
}

bool cSeatManager::ChangeHead(const std::string& key, const std::string& file) {
    cSeat* s = seat(key);
    return s != nullptr && s->setHead(file);
}

bool cSeatManager::setString(const std::string& key, const std::string& text) {
    cSeat* s = seat(key);
    if (s == nullptr)
        return false;
    s->setName(text);
    return true;
}

bool cSeatManager::Outplayer(const std::string& key) {
    cSeat* s = find(key);
    if (s == nullptr)
        return false;
    s->OutHead();
    s->setMaster(false);
    s->setMoney(0);
    s->setName("");
    return true;
}

void cSeatManager::clearAll() {
    if (!seats_)
        return;
    for (auto& [key, s] : *seats_)
        Outplayer(key);
}
