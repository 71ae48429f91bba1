#include "Interface/GameEventMessage.h"

#include "CConfig/cAutoFun.h"
#include "Interface/RoomLogic.h"

GameEventMessage::GameEventMessage() {
    RoomLogic::getSingletonPtr()->addGameObServer(this);
    Bind();
}

GameEventMessage::~GameEventMessage() {
    if (RoomLogic* logic = RoomLogic::existing())
        logic->removeGameObServer(this);
    UnBind();
}

int GameEventMessage::dealGameMessage(int, def*) {
    return 1;
}

void GameEventMessage::Bind() {}

void GameEventMessage::UnBind() {
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton) {
        for (int id : bound_)
            handlers->erase(id);
    }
    bound_.clear();
}

void GameEventMessage::AddEventListener(int id) {
    RoomLogic::getSingletonPtr()->AddGameLogicEvent(id);
    bound_.push_back(id);
}
