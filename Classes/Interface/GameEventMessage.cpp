#include "Interface/GameEventMessage.h"

#include "CConfig/cAutoFun.h"
#include "Interface/RoomLogic.h"

#include <unordered_map>

namespace {

// How many live observers bound each id. A table panel that replaces another binds the ids
// before the old controller goes (it is freed at the end of the frame): the old one's leaving
// must not take the new one's handlers with it.
std::unordered_map<int, int>& binders() {
    static std::unordered_map<int, int> counts;
    return counts;
}

} // namespace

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
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    for (int id : bound_) {
        auto count = binders().find(id);
        if (count != binders().end() && --count->second > 0)
            continue;
        if (count != binders().end())
            binders().erase(count);
        if (handlers != nullptr)
            handlers->erase(id);
    }
    bound_.clear();
}

void GameEventMessage::AddEventListener(int id) {
    RoomLogic::getSingletonPtr()->AddGameLogicEvent(id);
    bound_.push_back(id);
    ++binders()[id];
}
