#pragma once
// What the room-logic tests share: a scene that records its pump's results, received packets as
// the logic thread hands them to the main thread, a room observer that logs its calls, and a
// recorder of the lobby's loading events.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"
#include "GUI/EventControllerDispatcher.h"
#include "Interface/RoomEventMessage.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace roomtest {

// Like the game's scenes it makes itself the dialog root before the base's start.
class RecordingScene : public VX::VXScene {
public:
    std::vector<int> results;

    bool Start() override {
        Singleton<DBConfig>::mSingleton->setDialogRoot(this);
        return VX::VXScene::Start();
    }
    bool InAnalogMessage(int result) override {
        results.push_back(result);
        return true;
    }
};

// A received packet past the logic thread: name, id and body type, then the body text and its
// NUL, scrambled on the wire and unscrambled here as the receive thread does. A body type other
// than 0 with withBody false announces a body that is not there.
inline sMap* received(int id, int bodyType, const std::string& text, bool withBody = true,
                      const std::string& name = "server") {
    const size_t bodySize = withBody && bodyType != 0 ? text.size() + 1 : 0;
    const size_t length = packet::kPayloadHeader + bodySize;
    char* payload = new char[length]();
    std::memcpy(payload, name.data(), std::min(name.size(), size_t(packet::kMaxName)));
    packet::putInt(reinterpret_cast<unsigned char*>(payload + packet::kPayloadIdOffset), id);
    packet::putInt(reinterpret_cast<unsigned char*>(payload + packet::kPayloadTypeOffset),
                   bodyType);
    if (bodySize > 0) {
        std::memcpy(payload + packet::kPayloadHeader, text.c_str(), bodySize);
        tool::EncryptData key = keys::packetKey();
        tool::aEncryptChar(reinterpret_cast<unsigned char*>(payload + packet::kPayloadHeader),
                           static_cast<int>(bodySize), &key);
    }
    sMap* p = new sMap();
    p->fastSet(-1, payload, static_cast<int>(length), false, packet::kPayloadHeader,
               keys::packetKey());
    p->setMessageId(id);
    return p;
}

// Logs each call as one line; answers `answer` (non-zero: handled).
class LoggingObserver : public RoomEventMessage {
public:
    explicit LoggingObserver(std::vector<std::string>& log, std::string tag = "", int answer = 1)
        : log_(log), tag_(std::move(tag)), answer_(answer) {}

    std::function<void()> during; // runs inside each call

    int InGameRoom(Levels* room) override {
        return note("InGameRoom " + (room ? room->getStrValue("roomNumber") : "null"));
    }
    int InJoinGameRoom(LevelManage* seats) override {
        return note("InJoinGameRoom " + (seats ? std::to_string(seats->groups().size()) : "null"));
    }
    int CreateRoomError(int id) override { return note("CreateRoomError " + std::to_string(id)); }
    int JoinGameRoomError(int id) override {
        return note("JoinGameRoomError " + std::to_string(id));
    }
    int ConnectRoom(int id) override { return note("ConnectRoom " + std::to_string(id)); }

private:
    int note(const std::string& line) {
        log_.push_back(tag_ + line);
        const int answer = answer_;
        // A copy: the call may destroy this observer, and the function with it.
        if (auto run = during)
            run();
        return answer;
    }
    std::vector<std::string>& log_;
    std::string tag_;
    int answer_;
};

// The loading overlay's events, in order, while it lives.
class LoadingEvents {
public:
    LoadingEvents() {
        for (const char* name : {"HallEvent.CREATE.LOADING", "HallEvent.REMOVE.LOADING"}) {
            const std::string event = name;
            tokens_.push_back(bus().AddEventListener(
                event, [this, event](hostkit::Value) { seen.push_back(event); }));
        }
    }
    ~LoadingEvents() {
        for (const EventArg& t : tokens_)
            bus().RemoveEventListener(t.name, t.type, t.index);
    }
    LoadingEvents(const LoadingEvents&) = delete;
    LoadingEvents& operator=(const LoadingEvents&) = delete;

    std::vector<std::string> seen;

private:
    static EventControllerDispatcher& bus() {
        return *Singleton<EventControllerDispatcher>::mSingleton;
    }
    std::vector<EventArg> tokens_;
};

} // namespace roomtest
