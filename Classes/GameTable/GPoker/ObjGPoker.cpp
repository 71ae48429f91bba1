/*
 * Construction only registers createTable with RoomLogic; a table screen is made when that runs.
 */
#include "GameTable/GPoker/ObjGPoker.h"

#include "GameTable/GPoker/GameTableUI.h"
#include "Interface/RoomLogic.h"

ObjGPoker::ObjGPoker() {
    RoomLogic::getSingletonPtr()->BindGame("GPoker", &ObjGPoker::createTable);
}

hostkit::Node* ObjGPoker::createTable() {
    return GPoker::GameTableUI::create();
}
