#include "GameTable/GPoker/ObjGPoker.h"

#include "Interface/RoomLogic.h"

ObjGPoker::ObjGPoker() {
    RoomLogic::getSingletonPtr()->BindGame("GPoker", &ObjGPoker::createTable);
}

hostkit::Node* ObjGPoker::createTable() {
    // The table screen (GPoker::GameTableUI) is made here once it is part of the build; until
    // then the table panel gets no screen, as for an unbound game.
    return nullptr;
}
