#include "Interface/RoomEventMessage.h"

#include "Interface/RoomLogic.h"

RoomEventMessage::RoomEventMessage() {
    RoomLogic::getSingletonPtr()->addRoomObserver(this);
}

RoomEventMessage::~RoomEventMessage() {
    // At program end the room logic may be gone already; it is not made again for this.
    if (RoomLogic* logic = RoomLogic::existing())
        logic->removeRoomObserver(this);
}

int RoomEventMessage::InGameRoom(Levels*) {
    return 1;
}

int RoomEventMessage::InJoinGameRoom(LevelManage*) {
    return 1;
}

int RoomEventMessage::CreateRoomError(int) {
    return 1;
}

int RoomEventMessage::JoinGameRoomError(int) {
    return 1;
}

int RoomEventMessage::ConnectRoom(int) {
    return 1;
}
