/*
 * Empty overrides keep the base's button handlers from sending anything.
 */
#include "RoomScene/sGameRoom.h"

sGameRoom::sGameRoom() = default;

sGameRoom::~sGameRoom() = default;

void sGameRoom::OnStart() {}

void sGameRoom::OnInvitation() {}
