#pragma once
// The older room view whose start and invitation buttons do nothing. Nothing creates one.

#include "RoomScene/cGameRoom.h"

class sGameRoom : public cGameRoom {
public:
    sGameRoom();
    ~sGameRoom() override;

    void OnStart() override;
    void OnInvitation() override;
};
