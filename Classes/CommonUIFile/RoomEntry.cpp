/*
 * Carries a server's answer about a room over into the player's seats, the room logic and the
 * record index. enterCreatedRoom and enterJoinedRoom rebuild the seats, set the game mode and
 * finish with saveIndexLine, which reads both back through the singletons, so it has to run last.
 * connectToServer and openTable are separate steps that the caller puts in order.
 */
#include "CommonUIFile/RoomEntry.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/VXTools.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/EventControllerDispatcher.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "hostkit/scene/Director.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <memory>

namespace {

const char* const kIndexSuffix = "GameIndexData.db";

// "RoomGameState" / "GameState" of the cached resume answer, or null.
Levels* resumedState() {
    CCConfig* c = Singleton<CCConfig>::mSingleton;
    auto* answer = c ? dynamic_cast<sLevelManage*>(c->getResumeAnswer()) : nullptr;
    LevelManage* state = answer ? answer->getLevels("RoomGameState") : nullptr;
    return state ? state->getLevels("GameState") : nullptr;
}

} // namespace

bool RoomEntry::isRoomNumber(const std::string& room) {
    return !room.empty() && VX::Tools::verifyNumber(room);
}

bool RoomEntry::enterCreatedRoom(Levels* reply) {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    // A null reply becomes an empty room, which isRoomNumber rejects, so reply can be used
    // unchecked after the test below.
    const std::string room = reply ? reply->getStrValue("roomNumber") : "";
    if (p == nullptr || !isRoomNumber(room))
        return false;
    p->deleteSeats();
    p->insertMySeatNum(room, room, p->getPid(), reply->getIntValue("SeatNum"), p->GetScore());
    logic->setRequestedRoomNumber(room);
    // The registry is fetched only now, because deleteSeats and insertMySeatNum above have
    // replaced the earlier one.
    if (cPlayer::SeatManager* seats = p->getSeats())
        seats->setHorseInfo(p->getAccount(), logic->GetIsHorse(), logic->GetHorseSuit(),
                            logic->getHorsePoint());
    // Must come before saveIndexLine, which writes the game mode and not the current selection.
    logic->setGameMode(logic->getCurSelMode());
    saveIndexLine();
    return true;
}

bool RoomEntry::enterJoinedRoom(LevelManage* seats) {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    // The mode is taken over even when the method then returns false.
    logic->setGameMode(logic->getCurSelMode());
    if (p == nullptr || seats == nullptr)
        return false;
    p->deleteSeats();
    // The answer stays the room logic's: the registry takes a copy.
    auto* copy = new LevelManage();
    seats->copyLevel(copy, true);
    // On false, deleteSeats has already run and no index line is written.
    if (!p->makeSeats()->insertPlayer(copy))
        return false;
    saveIndexLine();
    return true;
}

void RoomEntry::saveIndexLine() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    cIndexManger* index = Singleton<cIndexManger>::mSingleton;
    if (p == nullptr || index == nullptr)
        return;
    bool continueRecord = false;
    std::string master = "NULL";
    if (Levels* state = resumedState()) {
        continueRecord = true;
        // The master is looked up only for a resumed room past its first round: with "RoundIndex"
        // 3 the registry's master is stored, with 1 the text "NULL" stays.
        if (state->getIntValue("RoundIndex") != 1 && p->getSeats() != nullptr)
            master = p->getSeats()->getMaster();
    }
    const int mode = RoomLogic::getSingletonPtr()->getGameMode();
    index->SaveIndex(p->getAccount(), std::to_string(mode), p->getRoomNumber(), continueRecord,
                     master, 1, "NULL", kIndexSuffix);
}

void RoomEntry::openTable() {
    if (auto* game = dynamic_cast<GameScene*>(hostkit::Director::get().runningScene())) {
        game->CloseHallLayer();
        game->OpenGameLayer();
    }
}

bool RoomEntry::connectToServer(const Levels* entry) {
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    if (link == nullptr || entry == nullptr)
        return false;
    // The unique_ptr frees the copy on each early return. Only after a successful connect does
    // release hand it to the link, so the caller's entry is never the stored record.
    auto copy = std::make_unique<Levels>();
    if (!entry->copy_Level(copy.get()))
        return false;
    link->setRequestedClose(true);
    if (link->CilentOL(copy->getStrValue("IPv4"), copy->getIntValue("PORT")) == nullptr)
        return false;
    link->setCurrentGameSrv(copy.release());
    return true;
}

void RoomEntry::raise(const char* event) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::Value(0));
}
