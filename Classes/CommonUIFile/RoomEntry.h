#pragma once
// Entering a room once a game server created or joined it, shared by the create-room and the
// join-room dialogs: the seat registry, the room logic's room and mode, the room's line in the
// game-record index, and the switch from the hall to the table panel.
//
// openTable removes the hall with the dialogs in it: a dialog calls it last and touches
// nothing of its own afterwards. Main thread only.

#include <string>

class Levels;
class LevelManage;

class RoomEntry {
public:
    // A room number the server handed back is used in record file names: digits only.
    static bool isRoomNumber(const std::string& room);

    // The create answer: the own seat as owner in a new registry, the requested room, the horse
    // card, the table size and the index line. False (nothing changed) when the answer's
    // "roomNumber" is not a room number.
    static bool enterCreatedRoom(Levels* reply);
    // The join answer: a new registry holding a copy of the seats, the table size and the index
    // line. False when the seats cannot be copied.
    static bool enterJoinedRoom(LevelManage* seats);
    // The room's line in "GameIndexData.db": a new record, or the record of a resumed room.
    static void saveIndexLine();
    // On the game scene: closes the hall, then opens the table panel.
    static void openTable();
    // Connects the link to a copy of the game-server entry ("IPv4", "PORT"), which becomes the
    // current game-server record; false (the current record unchanged) when the connect fails.
    static bool connectToServer(const Levels* entry);
    // The lobby's loading overlay events, with the integer value 0.
    static void raise(const char* event);
};
