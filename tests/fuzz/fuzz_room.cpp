// Records of every body type, as a server could send them, through the scene pump to the room
// logic's handlers: the game-server login answers, the hall's address answers, the create and
// join answers and the table messages routed to a game observer. The observers do what the
// lobby and the table do with what they get (copy the seats into the registry, register the
// own seat, close the table inside a handler). Oracle: no crash, no leak, nothing freed twice
// (the sanitizers), and the handlers' results are -1, 0 or 1.
//
// Input: packets of [id byte][body type byte][length byte][length bytes of record text]. The
// id byte picks from the ids below; its high bit first lets 5 s pass, so the 10 s waits expire
// now and then. The link never connects (connects fail at once) and every send counts as
// queued, so each request path runs without a network. The message templates are the sample
// pack's.

#include "FuzzCheck.h"

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"
#include "GUI/XMessagebox.h"
#include "Interface/GameEventMessage.h"
#include "Interface/RoomEventMessage.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/RoomFixture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const int kIds[] = {MSG_LOGIN_OK,
                    MSG_LOGIN_REFUSED,
                    MSG_LOGIN_REFUSED_QUIT,
                    MSG_CREATE_SERVER_OK,
                    MSG_CREATE_SERVER_NONE,
                    MSG_JOIN_SERVER_OK,
                    MSG_JOIN_SERVER_NONE,
                    MSG_CREATE_ROOM_OK,
                    MSG_CREATE_ROOM_REFUSED,
                    MSG_CREATE_ROOM_BUSY,
                    MSG_CREATE_ROOM_NO_CARDS,
                    MSG_JOIN_ROOM_OK,
                    MSG_JOIN_ROOM_NOT_FOUND,
                    MSG_JOIN_ROOM_REFUSED,
                    MSG_JOIN_ROOM_QUIT,
                    MSG_PLAYER_SAT,
                    MSG_PLAYER_READY,
                    MSG_DEAL,
                    MSG_ALL_HANDS,
                    MSG_SCORES,
                    MSG_LEAVE_ROOM_OK,
                    MSG_PLAYER_LEFT};
const int kTableIds[] = {MSG_PLAYER_SAT, MSG_PLAYER_READY,  MSG_DEAL,       MSG_ALL_HANDS,
                         MSG_SCORES,     MSG_LEAVE_ROOM_OK, MSG_PLAYER_LEFT};
const int kBodyTypes[] = {0, 1, 2, 3, 7};

// The link without a network: connects fail at once, every send counts as queued.
class OfflineConfig : public CCConfig {
public:
    ccClinet* CilentOL(const std::string&, int) override { return nullptr; }
    int Sends(Levels* record, int, const std::string&) override { return record ? 1 : 0; }
};

class FuzzScene : public VX::VXScene {
public:
    bool InAnalogMessage(int result) override {
        FUZZ_CHECK(result >= -1 && result <= 1);
        return true;
    }
};

// Writes a record back to text, reading every value the way a screen would.
void touch(def* record) {
    if (auto* l = dynamic_cast<Levels*>(record)) {
        delete[] l->getBuffer(BUFFER_TEXT);
    } else if (auto* m = dynamic_cast<LevelManage*>(record)) {
        int length = 0;
        delete[] m->getBuffer(length, 0, BUFFER_TEXT);
    } else if (auto* s = dynamic_cast<sLevelManage*>(record)) {
        int length = 0;
        delete[] s->getBuffer(length, 0);
    }
}

// The lobby dialogs: the create dialog registers the own seat, the join dialog copies the
// seats into the registry.
class LobbyObserver : public RoomEventMessage {
public:
    int InGameRoom(Levels* room) override {
        FUZZ_CHECK(room != nullptr);
        touch(room);
        const std::string number = room->getStrValue("roomNumber");
        Singleton<cPlayer>::mSingleton->insertMySeatNum(number, number, "me",
                                                        room->getIntValue("SeatNum"), 0);
        return 1;
    }
    int InJoinGameRoom(LevelManage* seats) override {
        FUZZ_CHECK(seats != nullptr);
        cPlayer* player = Singleton<cPlayer>::mSingleton;
        player->deleteSeats();
        auto* copy = new LevelManage();
        seats->copyLevel(copy, true);
        player->makeSeats()->insertPlayer(copy);
        return 1;
    }
};

// The table controller: reads what it gets; leaving the room closes it inside its handler.
class TableObserver : public GameEventMessage {
public:
    explicit TableObserver(std::unique_ptr<TableObserver>& holder) : holder_(holder) {
        for (int id : kTableIds)
            AddEventListener(id);
    }
    int dealGameMessage(int id, def* record) override {
        touch(record);
        if (id == MSG_LEAVE_ROOM_OK)
            holder_.reset(); // this object is gone now
        return 1;
    }

private:
    std::unique_ptr<TableObserver>& holder_;
};

struct Harness {
    Harness() {
        hostkit::markMainThread();
        hostkit::Clock::get().useManual();
        scenes.setSceneMaker(CCSceneList::SceneId_Login,
                             [] { return hostkit::create<FuzzScene>(); });
        scenes.setSceneMaker(CCSceneList::SceneId_Game,
                             [] { return hostkit::create<FuzzScene>(); });
        hostkit::Files::get().setSearchPaths({HK_RES_DIR});
        // An expired wait flushes the settings: into a folder of this run, not the current one.
        char folder[] = "/tmp/fuzz_room.XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        hostkit::Files::get().setWritablePath(folder);
        hostkit::Settings::get().reload();
        FUZZ_CHECK(Singleton<DBConfig>::mSingleton->LoadAutoSpript("Script/DBConfigAuto.txt"));
        folder_ = folder;
    }
    ~Harness() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
    OfflineConfig config;
    CCSceneList scenes;
};

Harness& harness() {
    static Harness h;
    return h;
}

void frame(hostkit::Micros dt) {
    hostkit::Clock::get().advance(dt);
    hostkit::Director::get().frame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = harness();
    hostkit::Director::get().reset();
    Singleton<cAutoFun>::mSingleton->clear();
    h.scenes.witchScene(CCSceneList::SceneId_Game, false);
    frame(0);
    FUZZ_CHECK(hostkit::Director::get().runningScene() != nullptr);
    {
        LobbyObserver lobby;
        std::unique_ptr<TableObserver> table;
        table = std::make_unique<TableObserver>(table);
        RoomLogic& logic = *RoomLogic::getSingletonPtr();
        logic.initHallMessage();
        // The login handlers come with a login; the first byte picks the road.
        if (size > 0) {
            logic.SetGameNumber("201234");
            FUZZ_CHECK((data[0] & 1 ? logic.JoinGameSrv() : logic.InGameSrv()) == 1);
        }
        size_t at = 1;
        while (at + 3 <= size) {
            const uint8_t pick = data[at];
            const int id = kIds[(pick & 0x7f) % (sizeof kIds / sizeof kIds[0])];
            const int type = kBodyTypes[data[at + 1] % 5];
            const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            const std::string text(reinterpret_cast<const char*>(data + at + 3), length);
            at += 3 + length;
            if (pick & 0x80)
                frame(5 * hostkit::kMicrosPerSecond);
            // A record text holds no NUL: the body ends at the first one, as on the wire.
            h.config.insertContainer(roomtest::received(id, type, text.c_str()));
            frame(0);
            if (!table)
                table = std::make_unique<TableObserver>(table);
        }
        frame(0);
    }
    // Everything back to the start for the next input.
    RoomLogic::DestroySingletonPtr();
    Singleton<cAutoFun>::mSingleton->clear();
    Singleton<cPlayer>::mSingleton->deleteSeats();
    Singleton<cPlayer>::mSingleton->insert(nullptr);
    h.config.setCurrentGameSrv(nullptr);
    h.config.ResetData();
    hostkit::Director::get().reset();
    XMessagebox::destroyInstance();
    while (sMap* left = h.config.getContainer())
        delete left;
    hostkit::clearMessageBoxes();
    hostkit::clearLog();
    return 0;
}
