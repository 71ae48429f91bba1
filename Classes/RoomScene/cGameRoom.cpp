/*
 * Keeps the seats and buttons of a room view in step with the room messages and the player
 * registry. initialization comes first: it finds the widgets, wires the buttons and registers
 * onRoomMessage for the ids in kRoomMessages. A message then changes the registry, and
 * analysisHead or playerGone turns a seat number from it into a seat key and updates that seat
 * through cSeatManager. Avatars arrive later, in downloader callbacks. Buttons, messages and boxes
 * reach the view through alive_, while the downloaders hold it directly and are destroyed with it.
 */
#include "RoomScene/cGameRoom.h"

#include "Basic/AvatarFile.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/XMessagebox.h"
#include "Interface/RoomLogic.h"
#include "RoomScene/cSeatManager.h"
#include "hostkit/base/Data.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/net/Downloader.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/Widget.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Names by which the two vote boxes are found again, so a repeated message opens no second box and
// each can hide the other.
const char* const kQuitNoBox = "GAMESERVER_CTECT_QUIT_NO";
const char* const kVoteBox = "GAMESERVER_CTECT_CLIENT_QUIT";

// Each id here needs a case in onRoomMessage, whose default answers -1.
const int kRoomMessages[] = {MSG_PLAYER_SAT,    MSG_LEAVE_ROOM_OK,    MSG_LEAVE_ROOM_REFUSED,
                             MSG_PLAYER_LEFT,   MSG_PLAYER_DROPPED,   MSG_ROOM_CLOSED,
                             MSG_DISSOLVE_DONE, MSG_DISSOLVE_REFUSED, MSG_DISSOLVE_WAIT,
                             MSG_DISSOLVE_VOTE};

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

std::string account() {
    cPlayer* p = player();
    return p ? p->getAccount() : "";
}

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

cPlayer::SeatManager* registry() {
    cPlayer* p = player();
    return p ? p->getSeats() : nullptr;
}

void setLive(hostkit::Widget* widget, bool on) {
    if (widget == nullptr)
        return;
    widget->setVisible(on);
    widget->setEnabled(on);
    widget->setTouchEnabled(on);
}

} // namespace

cGameRoom::cGameRoom() : alive_(std::make_shared<cGameRoom*>(this)) {
    cGameRoom::Clear();
}

// Clearing the shared address first turns away a callback that has already locked alive_.
cGameRoom::~cGameRoom() {
    *alive_ = nullptr;
    seats_.reset();
    // Destroying a downloader cancels its task without a callback.
    if (downloads_)
        downloads_->clear();
    downloads_.reset();
}

cSeatManager* cGameRoom::seats() {
    // The manager looks up its seat holder once, in its constructor, from the room_ of this
    // moment. A call before initialization has set room_ would leave it without a holder for good.
    if (!seats_)
        seats_ = std::make_unique<cSeatManager>(room_);
    return seats_.get();
}

void cGameRoom::Clear() {
    master_ = 0;
    // Uses seats_ and not seats(): the constructor runs this before a layout is known and must not
    // make the manager then.
    if (seats_)
        seats_->clearAll();
}

// The order matters: room_ is set before initUserUI, which builds the seat manager from it, and
// the messages are registered last, so a missing widget leaves none registered.
bool cGameRoom::initialization(hostkit::Node* layout) {
    room_ = layout;
    if (room_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    // The table size is RoomMax in the group named after the game mode, such as config3 for mode
    // 3.
    Levels* rules =
        script && logic ? script->getLevels(NKTFormat("config%d", logic->getGameMode())) : nullptr;
    const int size = rules ? rules->getIntValue("RoomMax") : LEVELS_NO_VALUE;
    if (size == LEVELS_NO_VALUE)
        return false;
    tableSize_ = size;
    hostkit::Node* buttons = room_->childByTag(5);
    invite_ = buttons ? dynamic_cast<hostkit::Widget*>(buttons->childByTag(2)) : nullptr;
    start_ = buttons ? dynamic_cast<hostkit::Widget*>(buttons->childByTag(3)) : nullptr;
    if (invite_ == nullptr || start_ == nullptr || !InitButton() || !initUserUI() ||
        !JoinRoomCommunication()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

// Undoes logicToViewSeatNo. With 4 seats and setSeatOffset(2), seatOffset_ is -2: logic seat 3
// gives (3 - 2 + 4) % 4 = 1, and view seat 1 gives (1 + 2 + 4) % 4 = 3. Adding the table size
// keeps the sum from going negative while the offset is no larger than the table.
int cGameRoom::viewToLogicSeatNo(int view) {
    // A table size of 0 has no seats to map.
    return tableSize_ > 0 ? (view - seatOffset_ + tableSize_) % tableSize_ : view;
}

int cGameRoom::logicToViewSeatNo(int logic) {
    return tableSize_ > 0 ? (logic + seatOffset_ + tableSize_) % tableSize_ : logic;
}

// Stored negated, so the seat passed in becomes view seat 0.
void cGameRoom::setSeatOffset(int offset) {
    seatOffset_ = -offset;
}

void cGameRoom::SetMySeatNo(int seat) {
    mySeat_ = seat;
}

void cGameRoom::OpenWindow(bool show) {
    if (room_ != nullptr)
        room_->setVisible(show);
}

bool cGameRoom::InitButton() {
    if (invite_ == nullptr || start_ == nullptr)
        return false;
    ShowInvitation(true);
    std::weak_ptr<cGameRoom*> alive = alive_;
    invite_->setTouchHandler([alive](hostkit::Ref*, hostkit::TouchPhase phase) {
        auto view = alive.lock();
        if (phase == hostkit::TouchPhase::Ended && view && *view)
            (*view)->OnInvitation();
    });
    start_->setTouchHandler([alive](hostkit::Ref*, hostkit::TouchPhase phase) {
        auto view = alive.lock();
        if (phase == hostkit::TouchPhase::Ended && view && *view)
            (*view)->OnStart();
    });
    return true;
}

bool cGameRoom::initUserUI() {
    // This call also makes the seat manager. A refused own avatar is no failure, and the view
    // starts hidden.
    if (seats()->getHolder() == nullptr)
        return false;
    cPlayer* p = player();
    SendHeadHttp(account(), p ? p->getHeadUrl() : "", "0", 0);
    ShowInvitation(true);
    OpenWindow(false);
    return true;
}

// The list owns the downloader, so this destroys it. Called from that downloader's own callbacks,
// it destroys the running handler and its captures too, and so has to be their last statement.
void cGameRoom::forgetDownload(hostkit::Downloader* downloader) {
    if (!downloads_)
        return;
    auto& list = *downloads_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [downloader](const std::unique_ptr<hostkit::Downloader>& d) {
                                  return d.get() == downloader;
                              }),
               list.end());
}

// key picks the seat on screen, while seat is the registry's seat number; the two can differ. Key
// 2 and a URL ending in /b.png are saved as 2b.png, so the same picture in two seats uses two
// files. True means only that the download was started.
bool cGameRoom::SendHeadHttp(std::string who, std::string url, std::string key, int seat) {
    // The URL and the account come from the server: only http(s), and only a plain file name.
    const std::string name = key + url.substr(url.rfind('/') + 1);
    if (!AvatarFile::isDownloadUrl(url) || !tool::isSafeFileName(name))
        return false;
    if (!downloads_)
        downloads_ = std::make_unique<std::vector<std::unique_ptr<hostkit::Downloader>>>();
    downloads_->push_back(std::make_unique<hostkit::Downloader>());
    hostkit::Downloader* downloader = downloads_->back().get();
    const std::string path = hostkit::Files::get().writablePath() + name;
    downloader->onFileTaskSuccess = [this, downloader, who, key, seat,
                                     path](const hostkit::DownloadTask& task) {
        if (task.identifier.find(".png") != std::string::npos) {
            cPlayer::SeatManager* seated = registry();
            const bool own = who == account();
            // The own avatar needs no registry entry. Another player is looked up again, because
            // they may have left while the picture was loading; then nothing is shown.
            if (own || seated == nullptr) {
                seats()->ChangeHead(key, path);
            } else if (seated->getPlayer(who) != nullptr) {
                const std::string seatText = NKTFormat("%d", seat);
                seats()->ChangeHead(key, path);
                const Levels* record = seated->getPlayer(seated->getUserID(seatText));
                // Only the text "false" withholds the badge; an empty value shows it.
                if (record != nullptr && record->getStrValue("Master") != "false")
                    seats()->setMaster(key);
                seats()->setString(key, seated->getUserName(seatText));
            }
        }
        forgetDownload(downloader);
    };
    downloader->onDataTaskSuccess = [this, downloader](const hostkit::DownloadTask&,
                                                       std::vector<unsigned char>& data) {
        int width = 0;
        int height = 0;
        std::string error;
        hostkit::readPngSize(hostkit::Data(data.data(), data.size()), &width, &height, &error);
        forgetDownload(downloader);
    };
    downloader->onTaskError = [this, downloader](const hostkit::DownloadTask&, int, int,
                                                 const std::string&) {
        hostkit::messageBox("Donw Head Error.....", "");
        forgetDownload(downloader);
    };
    downloader->createDownloadFileTask(url, path, name);
    return true;
}

// Stops at the first player whom analysisHead refuses, leaving those after them unshown. Without a
// registry or table there is nobody to show, which counts as success. The names are copied first,
// so the walk over the table is over before analysisHead goes back to the registry.
bool cGameRoom::analysisHeadToAll() {
    cPlayer::SeatManager* seated = registry();
    if (seated == nullptr || seated->getTable() == nullptr)
        return true;
    std::vector<std::string> others;
    for (const auto& [who, record] : seated->getTable()->groups()) {
        if (who != account())
            others.push_back(who);
    }
    for (const std::string& who : others) {
        if (!analysisHead(who))
            return false;
    }
    return true;
}

// Needs a registry record with a head and a seat number. The name is set at once and the avatar
// follows with its download; a refused URL still leaves the name and a true result.
bool cGameRoom::analysisHead(std::string who) {
    cPlayer::SeatManager* seated = registry();
    const Levels* record = seated ? seated->getPlayer(who) : nullptr;
    if (record == nullptr || record->getStrValue("head").empty())
        return false;
    const int theirs = record->getIntValue("SeatNum");
    if (theirs == LEVELS_NO_VALUE)
        return false;
    const int own = seated->getSeatNum(account());
    // The master's view takes seat numbers as keys unchanged; the others count from their own
    // seat.
    const int seat =
        seated->getMaster() != account() ? setSeatNumber(tableSize_, own, theirs) : theirs;
    const std::string key = NKTFormat("%d", seat);
    seats()->setString(key, record->getStrValue("NickName"));
    SendHeadHttp(who, record->getStrValue("head"), key, theirs);
    return true;
}

// At a table of 4, seat 3 seen from seat 1 is 2, and seat 1 seen from seat 3 is -2 + 4 = 2. Seats
// within the table give 1 to n, never 0, which stays the key of the own seat.
int cGameRoom::setSeatNumber(int n, int from, int to) {
    const int d = to - from;
    return d >= 1 ? d : d + n;
}

bool cGameRoom::JoinRoomCommunication() {
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    if (handlers == nullptr)
        return false;
    std::weak_ptr<cGameRoom*> alive = alive_;
    for (int id : kRoomMessages) {
        handlers->insert(id, [alive](sMap* packet) {
            auto view = alive.lock();
            // A view that has gone handles nothing more.
            return view && *view ? (*view)->onRoomMessage(packet) : 1;
        });
    }
    return true;
}

void cGameRoom::MyIsMaster(bool master) {
    if (master)
        seats()->setMaster("0");
    cPlayer* p = player();
    seats()->setString("0", p ? p->getPid() : "");
}

// The count comes before analysisHeadToAll, so the buttons are updated even when a player without
// an avatar ends that walk early.
bool cGameRoom::JoinRoomGame() {
    cPlayer* p = player();
    SendHeadHttp(account(), p ? p->getHeadUrl() : "", "0", 0);
    checkUserFull();
    return analysisHeadToAll();
}

// The buttons alternate: hiding the invitation brings up start, which follows only while master_
// is 0.
void cGameRoom::ShowInvitation(bool show) {
    setLive(invite_, show);
    if (master_ == 0)
        setLive(start_, !show);
}

// Counts the registry entries whose Online is 1, so a seated player who is offline leaves the
// table open. With 4 seats and 3 online the invitation shows and the result is false.
bool cGameRoom::checkUserFull() {
    cPlayer::SeatManager* seated = registry();
    int present = 0;
    if (seated != nullptr && seated->getTable() != nullptr) {
        for (const auto& [who, record] : seated->getTable()->groups())
            present += record->getIntValue("Online") == 1;
    }
    ShowInvitation(present < tableSize_);
    return present >= tableSize_;
}

void cGameRoom::QuitGame() {
    if (CCConfig* c = config())
        c->Sends(master_ != 0 ? MSG_DISSOLVE : MSG_LEAVE_ROOM, account());
}

// Only the vote box has an answer to send; the other boxes just inform.
void cGameRoom::mOK(int id) {
    if (id == MSG_DISSOLVE_VOTE) {
        if (CCConfig* c = config())
            c->Sends(MSG_DISSOLVE_AGREE, account());
    }
}

void cGameRoom::mCancel(int id) {
    if (id == MSG_DISSOLVE_VOTE) {
        if (CCConfig* c = config())
            c->Sends(MSG_DISSOLVE_DISAGREE, account());
    }
}

void cGameRoom::OnStart() {
    QuitGame();
}

void cGameRoom::OnInvitation() {
    QuitGame();
}

// Both seat numbers are read before outPlayer removes the player, since the seat key depends on
// them. The widget goes first: when that seat was never made, the result is -1 and the registry is
// left as it was.
int cGameRoom::playerGone(const std::string& who) {
    cPlayer::SeatManager* seated = registry();
    const int theirs = seated ? seated->getSeatNum(who) : LEVELS_NO_VALUE;
    if (theirs == LEVELS_NO_VALUE)
        return -1;
    const std::string key =
        NKTFormat("%d", setSeatNumber(tableSize_, seated->getSeatNum(account()), theirs));
    if (!seats()->Outplayer(key) || !seated->outPlayer(who))
        return -1;
    checkUserFull();
    return 1;
}

// Answers 1 when the message was handled, and -1 without a config, for a failed seat change or for
// an unknown id. reply owns the parsed record, so levels is valid only during this call.
int cGameRoom::onRoomMessage(sMap* packet) {
    CCConfig* c = config();
    if (c == nullptr)
        return -1;
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> reply(c->getPack(packet, id, bodyType, name));
    if (reply == nullptr && bodyType != 0)
        return -1; // a body that does not parse
    // Header-only answers read as an empty record.
    Levels none;
    auto* levels = dynamic_cast<Levels*>(reply.get());
    if (levels == nullptr)
        levels = &none;
    // The box callbacks outlive nothing: they reach the view only while it lives.
    std::weak_ptr<cGameRoom*> alive = alive_;
    auto ok = [alive](int box) {
        if (auto view = alive.lock(); view && *view)
            (*view)->mOK(box);
    };
    auto cancel = [alive](int box) {
        if (auto view = alive.lock(); view && *view)
            (*view)->mCancel(box);
    };
    XMessagebox* box = XMessagebox::getInstance();
    switch (id) {
    // The record has to be inserted before analysisHead, which reads the head and the seat from
    // the registry. For a player in seat 1 of 4 who is not master, a newcomer in seat 3 appears at
    // key 2.
    case MSG_PLAYER_SAT: {
        cPlayer* p = player();
        const std::string who = levels->getStrValue("Nameid");
        if (p == nullptr ||
            p->insertPlayer(who, levels->getStrValue("NickName"), levels->getStrValue("head"),
                            levels->getIntValue("SeatNum"), levels->getIntValue("TotalPoint"),
                            false) == 0 ||
            !analysisHead(who))
            return -1;
        checkUserFull();
        return 1;
    }
    case MSG_LEAVE_ROOM_OK:
        Clear();
        OpenWindow(false);
        box->OpenMessagebox(MSG_LEAVE_ROOM_OK, text("OK_1"), ok);
        c->ResetData();
        return 1;
    case MSG_LEAVE_ROOM_REFUSED:
        box->OpenMessagebox(MSG_LEAVE_ROOM_OK, text("Error_6"), ok);
        return 1;
    case MSG_PLAYER_LEFT:
    case MSG_PLAYER_DROPPED:
        return playerGone(levels->getStrValue("Nameid"));
    case MSG_ROOM_CLOSED:
        std::fputs("房主退房.你已经被T出房间....\n", stdout);
        Clear();
        OpenWindow(false);
        c->ResetData();
        box->OpenMessagebox(MSG_LEAVE_ROOM_OK, text("Error_7"), ok);
        return 1;
    case MSG_DISSOLVE_DONE:
        Clear();
        OpenWindow(false);
        box->OpenMessagebox(MSG_DISSOLVE_DONE, text("OK_1"), ok);
        c->ResetData();
        return 1;
    case MSG_DISSOLVE_REFUSED:
        if (!box->isExistThisDialog(kQuitNoBox)) {
            box->OpenMessagebox(MSG_DISSOLVE_REFUSED, text("NO_1"), ok);
            box->setDialogName(kQuitNoBox);
        }
        box->hideMessagebox(kVoteBox);
        return 1;
    case MSG_DISSOLVE_WAIT:
        std::fputs("等待其他玩家确认...请等待\n", stdout);
        return 1;
    case MSG_DISSOLVE_VOTE:
        if (!box->isExistThisDialog(kVoteBox)) {
            box->OpenMessagebox(MSG_DISSOLVE_VOTE, text("Question_1"), ok, cancel);
            box->setDialogName(kVoteBox);
        }
        box->hideMessagebox(kQuitNoBox);
        return 1;
    default:
        return -1;
    }
}
