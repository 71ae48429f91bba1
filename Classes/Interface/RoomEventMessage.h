#pragma once
// A room observer for its whole life: it registers with the room logic when made and leaves
// when destroyed. Every operation answers 1 (handled); the lobby dialogs override them.

#include "Interface/IRoomEventMessage.h"

class RoomEventMessage : public IRoomEventMessage {
public:
    RoomEventMessage();
    ~RoomEventMessage() override;
    RoomEventMessage(const RoomEventMessage&) = delete;
    RoomEventMessage& operator=(const RoomEventMessage&) = delete;

    int InGameRoom(Levels* room) override;
    int InJoinGameRoom(LevelManage* seats) override;
    int CreateRoomError(int id) override;
    int JoinGameRoomError(int id) override;
    int ConnectRoom(int id) override;
};
