#pragma once
// The seat widgets of the older room view, made on first use from the seat holder's child whose
// tag is the seat key ("0" is the player's own seat). Main thread only.

#include <memory>
#include <string>
#include <unordered_map>

namespace hostkit {
class Node;
}

class cSeat;

class cSeatManager {
public:
    // The seat holder: the room layout's child tag 5, its child tag 1, that child's tag 1.
    explicit cSeatManager(hostkit::Node* roomLayout);
    ~cSeatManager();
    cSeatManager(const cSeatManager&) = delete;
    cSeatManager& operator=(const cSeatManager&) = delete;

    // The badge on that seat and off every other. The first three make the seat when missing
    // and answer false when its widget is missing.
    bool setMaster(const std::string& key);
    bool ChangeHead(const std::string& key, const std::string& file);
    bool setString(const std::string& key, const std::string& text);
    // An existing seat only: default head, no badge, money 0, no name; false when not made.
    bool Outplayer(const std::string& key);
    // Every seat made so far, as Outplayer leaves it.
    void clearAll();

    hostkit::Node* getHolder() const { return holder_; }
    // The seat of that key when it was made, else null.
    cSeat* find(const std::string& key) const;

private:
    cSeat* seat(const std::string& key);

    hostkit::Node* holder_ = nullptr;
    std::unique_ptr<std::unordered_map<std::string, std::unique_ptr<cSeat>>> seats_;
};
