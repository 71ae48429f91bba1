#pragma once
// An older create and join panel that runs the room protocol itself, with its own message
// handlers, instead of going through the room logic: it asks the hall for a game server
// (1200, 1300), logs in there (1000) and sends the create or join request (10200, 10300), then
// shows the room in the older room view. Nothing in the game creates one. Main thread only.

#include "hostkit/scene/Node.h"
#include "hostkit/ui/Widget.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class LevelManage;
class Levels;
class cGameRoom;
class sMap;

namespace hostkit {
class CheckBox;
}

enum GameStartDialogWindowType {
    GameStartDialogWindowCreate = 0,
    GameStartDialogWindowJoin = 1,
    GameStartDialogWindowHidden = 2,
};

class GameStartDialog : public hostkit::Node {
public:
    explicit GameStartDialog(cGameRoom* room);
    ~GameStartDialog() override;

    // Every step named init..., set... or land... answers true on success, and false after the
    // internal-fault box.
    bool Init(hostkit::Node* holder);
    void OpenWindow(GameStartDialogWindowType type);
    // Visible, enabled and touchable together.
    void setGui(hostkit::Widget* widget, bool on);
    void setcheckBox(hostkit::CheckBox* box, bool selected);
    // Box i (0-based) selected, the others not.
    void setcheckBoxDown(int index);
    bool initBoard(hostkit::Node* board);
    bool BuyValue();
    bool initCreateRoom();
    bool initCreateRoomButton();
    bool CreateRoomButton();
    bool setCreateRoomClosed();
    bool initJoinRoom();
    bool initJoinRoomButton();
    bool setJoinRoomClosed();
    bool initCreateSocketCommunication();
    bool CreateRoomCommunication();
    bool initJoinSocketCommunication();
    bool JoinRoomCommunication();
    // Logs in to the game server (1000); the first text is not used.
    bool sendGameSrv(std::string unused, std::string account, std::string password, bool join);
    bool InGameSrv();
    bool JoinGameSrv();
    bool landGameSrv();
    bool landJoinGameSrv();
    // Own the reply.
    int InGameRoom(Levels* reply);
    int InJoinGameRoom(LevelManage* reply);
    void mOK(int id);

    // The answers, as the registered handlers run them.
    int onLoginAnswer(sMap* packet, bool join);
    int onAddress(sMap* packet, bool join);
    int onCreateAnswer(sMap* packet, bool join);
    int onJoinAnswer(sMap* packet, bool join);

    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Node* getCreateWindow() const { return create_; }
    hostkit::Node* getJoinWindow() const { return join_; }
    int getBoardNumber() const { return board_; }
    bool isLoggedIn() const { return loggedIn_ != 0; }
    void setLoggedIn(bool on) { loggedIn_ = on ? 1 : 0; }
    const std::string& getRoomNumber() const { return roomNumber_; }

private:
    // The create and join buttons' work.
    bool onCreate();
    bool onJoin();
    // A click listener on a button found below parent by tag, touched up.
    bool bindTouch(hostkit::Node* parent, int tag, void (GameStartDialog::*action)());
    void hideAll() { OpenWindow(GameStartDialogWindowHidden); }
    void buyPressed();
    void createPressed() { onCreate(); }
    void joinPressed() { onJoin(); }
    bool connectTo(Levels* address);
    // Registers answer (with the join flag) for each id.
    bool listen(std::initializer_list<int> ids, int (GameStartDialog::*answer)(sMap*, bool),
                bool join);
    std::function<void(int)> okCallback();

    hostkit::Node* holder_ = nullptr;
    hostkit::Node* panel_ = nullptr;
    hostkit::Node* create_ = nullptr;
    hostkit::Node* join_ = nullptr;
    hostkit::Node* boardLayout_ = nullptr;
    hostkit::CheckBox* boxes_[3] = {nullptr, nullptr, nullptr};
    int board_ = 1;
    hostkit::Widget* buyGold_ = nullptr;
    hostkit::Widget* buyCards_ = nullptr;
    hostkit::Widget* createButton_ = nullptr;
    std::unique_ptr<Levels> address_;
    std::uint8_t loggedIn_ = 0;
    std::string roomNumber_;
    Levels* user_ = nullptr;
    Levels* rules_ = nullptr;
    cGameRoom* room_ = nullptr;
    // Points at the panel while it lives; the registered handlers hold it.
    std::shared_ptr<GameStartDialog*> alive_;
};
