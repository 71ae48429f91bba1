#pragma once
// What the table controller hears of the table messages. Answers non-zero when it handled the
// message; the first observer that does stops the dispatch. The record (null for a message
// without body) is borrowed for the call: the room logic frees it afterwards, so an observer
// copies what it keeps.

class def;

class IGameMessage {
public:
    virtual ~IGameMessage() = default;

    virtual int dealGameMessage(int id, def* record) = 0;
};
