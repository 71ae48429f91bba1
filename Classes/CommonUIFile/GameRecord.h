#pragma once
// The game records screen: the rooms of the game-record index, newest first, with the players'
// totals ("Record01.csb"), and for a pressed room its rounds with each player's score
// ("Record02.csb"). One list is shown at a time; every switch rebuilds the shown list from the
// index as loaded. The screen reads the index and never writes it. Main thread only.

#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class ListView;
}

class LevelManage;

class GameRecord : public VX::VXLayer {
public:
    // Rows fill at most this many player slots ("wanjia1" to "wanjia4"): tables seat 2 to 4.
    static constexpr int kMaxPlayers = 4;

    GameRecord();
    ~GameRecord() override;

    bool init() override;

    // The room list.
    bool loadUI();
    void refreshFirstUI();
    // A room row was pressed: its round list.
    void onPush(hostkit::Ref* sender);
    bool loadSecondUI(hostkit::Widget* row);
    void refreshSecondUI(hostkit::Widget* row);
    // Back from the round list; close the screen.
    void onPop(hostkit::Ref* sender);
    void onClose(hostkit::Ref* sender);

    // The text cut at every space, empty pieces dropped.
    static std::vector<std::string> parseData(const std::string& text);

    // The room list and the round list filled from the older store (GameRecordData) instead of
    // the index.
    void loadData();
    bool loadUI2(int game);
    void loadData2(int game);

    hostkit::Node* getRoot() const { return root_; }
    hostkit::ListView* getRoomList() const { return roomList_; }
    hostkit::ListView* getRoundList() const { return roundList_; }
    // The room file a room row stands for, looked up in the index now; null when it is gone.
    LevelManage* roomFileOf(const hostkit::Node* row) const;

private:
    // What a room row points to: the index's room files are looked up by mode and key when the
    // row is pressed, since a later load of the index frees the ones the row was filled from.
    struct RoomRef {
        std::string mode;
        std::string key;
    };

    // Loads a list layout as the current root and takes its list and row template.
    hostkit::ListView* loadList(const char* layout, bool roomRows);
    void dropRoot();
    // True, and remembered as the last round, when the round number differs from the last one
    // counted or shown: a round stored twice in a row counts and shows once.
    bool takeRound(const std::string& roundText);
    // Fills one player slot of a row.
    static void showPlayer(hostkit::Node* row, int slot, const std::string& name,
                           const std::string& master, const std::string& score);
    static void hideSlots(hostkit::Node* row);

    hostkit::Node* root_ = nullptr;
    hostkit::ListView* roomList_ = nullptr;
    hostkit::ListView* roundList_ = nullptr;
    int lastRoundNum_ = 0;
    std::string lastGameId_;
    std::vector<std::unique_ptr<RoomRef>> refs_;
};
