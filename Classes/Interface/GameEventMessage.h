#pragma once
// A game observer for its whole life: it registers with the room logic when made, binds the
// table message ids it asks for to the room logic's dispatch, and unbinds them and leaves when
// destroyed. The table controller derives from it.

#include "Interface/IGameMessage.h"

#include <vector>

class GameEventMessage : public IGameMessage {
public:
    GameEventMessage();
    ~GameEventMessage() override;
    GameEventMessage(const GameEventMessage&) = delete;
    GameEventMessage& operator=(const GameEventMessage&) = delete;

    int dealGameMessage(int id, def* record) override;
    // Called by the constructor (this class's own, which binds nothing).
    virtual void Bind();
    // Removes the ids bound through AddEventListener from the handler registry, except those
    // another live observer bound too.
    virtual void UnBind();
    // Routes the id's packets through the room logic to the game observers.
    virtual void AddEventListener(int id);

    const std::vector<int>& boundIds() const { return bound_; }

private:
    std::vector<int> bound_;
};
