#pragma once
// An older view of a room before its game starts: the seats of the players in the room (name,
// avatar, money, master badge), an invitation and a start button, and the handlers of the room
// messages that change the seats (sit down, leave, dropped, closed, dissolve vote). The older
// create and join panel (GameStartDialog) drives it; nothing in the game creates one. Main
// thread only.

#include "hostkit/scene/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class Downloader;
class Widget;
} // namespace hostkit

class cSeatManager;
class sMap;

class cGameRoom : public hostkit::Node {
public:
    cGameRoom();
    ~cGameRoom() override;

    // Master flag off; every seat made so far emptied.
    virtual void Clear();
    // Takes the room layout, the table size, the buttons and the seats, and registers the room
    // messages. False when the table size is not configured, or (with the internal-fault box)
    // when the layout or a widget is missing.
    virtual bool initialization(hostkit::Node* layout);
    virtual int viewToLogicSeatNo(int view);
    virtual int logicToViewSeatNo(int logic);
    virtual void setSeatOffset(int offset);
    virtual void SetMySeatNo(int seat);
    virtual void OpenWindow(bool show);
    virtual bool initUserUI();
    // Fetches an avatar into the writable folder as key + the URL's last part and shows it in
    // the seat of that key. False when the URL or the file name is refused.
    virtual bool SendHeadHttp(std::string account, std::string url, std::string key, int seat);
    virtual bool analysisHeadToAll();
    virtual bool analysisHead(std::string account);
    // The seat key of seat `to` seen from seat `from` at a table of n: to - from, raised by n
    // when that is below 1.
    virtual int setSeatNumber(int n, int from, int to);
    virtual bool JoinRoomCommunication();
    virtual void MyIsMaster(bool master);
    virtual bool JoinRoomGame();
    virtual bool InitButton();
    virtual void ShowInvitation(bool show);
    // True when the present players fill the table; the invitation shows while they do not.
    virtual bool checkUserFull();
    // Dissolve (10500) as master, else leave (10400).
    virtual void QuitGame();
    virtual void mOK(int id);
    virtual void mCancel(int id);
    virtual void OnStart();
    virtual void OnInvitation();

    // The room messages, as the registered handlers run them.
    int onRoomMessage(sMap* packet);

    int getTableSize() const { return tableSize_; }
    int getMySeatNo() const { return mySeat_; }
    int getSeatOffset() const { return seatOffset_; }
    bool isMaster() const { return master_ != 0; }
    hostkit::Node* getRoomLayout() const { return room_; }
    hostkit::Widget* getStartButton() const { return start_; }
    hostkit::Widget* getInviteButton() const { return invite_; }
    cSeatManager* getSeats() const { return seats_.get(); }
    size_t downloadsInFlight() const { return downloads_ ? downloads_->size() : 0; }

private:
    cSeatManager* seats();
    void forgetDownload(hostkit::Downloader* downloader);
    // Removes a player who left or dropped from the seat they were shown in.
    int playerGone(const std::string& account);

    std::unique_ptr<std::vector<std::unique_ptr<hostkit::Downloader>>> downloads_;
    int tableSize_ = 0;
    int mySeat_ = 0;
    int seatOffset_ = 0;
    std::uint8_t master_ = 0;
    hostkit::Widget* start_ = nullptr;
    hostkit::Widget* invite_ = nullptr;
    hostkit::Node* room_ = nullptr;
    std::unique_ptr<cSeatManager> seats_;
    // Points at the view while it lives; the registered handlers hold it.
    std::shared_ptr<cGameRoom*> alive_;
};
