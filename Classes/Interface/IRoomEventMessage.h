#pragma once
// What the lobby dialogs hear of the room protocol. Each answers non-zero when it handled the
// call; the first observer that does stops the dispatch. Records are borrowed for the call:
// the room logic frees them afterwards, so an observer copies what it keeps.

class Levels;
class LevelManage;

class IRoomEventMessage {
public:
    virtual ~IRoomEventMessage() = default;

    // The room was created (10201): "roomNumber" (all digits), "SeatNum", ...
    virtual int InGameRoom(Levels* room) = 0;
    // The room was joined (10301) or resumed: one seat record per seated player.
    virtual int InJoinGameRoom(LevelManage* seats) = 0;
    // 10202, 10203 or 10204.
    virtual int CreateRoomError(int id) = 0;
    // 10302, 10303 or 1302.
    virtual int JoinGameRoomError(int id) = 0;
    // The game server refused the login (1001, 100001) or the hall has no server (1202).
    virtual int ConnectRoom(int id) = 0;
};
