#pragma once
// What the table controller asks of the table screen. The controller never touches widgets: it
// maps the servers' logical seats to view seats (GameTableSeats, view 0 is the own player) and
// drives the screen through these calls. The screen owns the controller; the controller's
// pointer to the screen is not owned.

#include <string>
#include <unordered_map>

class def;
// One player's hand (seat, special-hand type, cards); defined with the table controller.
struct MY_DEAL;

namespace GPoker {

// Presence of a seat's player. The seat record's "Online" is passed through as it is, so the
// value 2 (gone) can arrive too.
enum eUserState : int { eUserOffline = 0, eUserOnline = 1 };

class GameTableUICallback {
public:
    virtual ~GameTableUICallback() = default;

    // Shows a player at a view seat.
    virtual void addUser(int view, std::string account, std::string headUrl, std::string nickname,
                         int money, bool master, bool ready, std::string ip, std::string userId,
                         eUserState state) = 0;
    virtual void removeUser(int view) = 0;
    // The player at the seat lost the connection during a game.
    virtual void setUserOutLine(int view) = 0;
    virtual void setUserName(int view, const std::string& name) = 0;
    virtual void setUserMoney(int view, int money) = 0;
    virtual void clearUsersMoney() = 0;
    virtual void showUserReady(int view, bool ready) = 0;
    // A quick phrase 1 to 12; the sex value picks the voice of its sound.
    virtual void UserChart(int view, int chatId, int sex) = 0;
    // A typed chat text of the player.
    virtual void UserChat(int view, std::string text, std::string account) = 0;
    // The invite button instead of the ready button (true), or the reverse.
    virtual bool ShowInvitation(bool show) = 0;
    // Opens the arrangement screen with the own deal.
    virtual void ShowHandCardList(MY_DEAL* deal, bool special) = 0;
    // Starts the showdown with every hand (by account) and the score record, handed over.
    virtual void ShowGameResult(int round, std::unordered_map<std::string, MY_DEAL>* hands,
                                def* record, bool flag) = 0;
    // The player at the seat has arranged; view 0: the own arrangement was accepted.
    virtual void OperatorCardSuccess(int view) = 0;
    // The arranging state ("MchState") of the player at the seat, entering a running round.
    virtual void OperatorCardSuccess(int view, int state) = 0;
    // The own arrangement was refused (20009 or 20010).
    virtual void OperatorCardFailed(int id) = 0;
    // Leaves the table for the hall.
    virtual void exitRoom() = 0;
    // A dissolve vote is running.
    virtual void voteToExitRoom() = 0;
    // Back to the waiting state.
    virtual void resetToReady(int value) = 0;
    // Shows the current round number.
    virtual void setRoomNum(int round) = 0;
    virtual bool getSelfReady() = 0;
    virtual void setSelfReady(bool ready) = 0;
    // A game of the room runs from the deal to the next ready.
    virtual void setIsInGame(bool on) = 0;
    virtual bool getIsInGame() = 0;
    virtual void showReadyButton(bool show) = 0;
    // Whether the showdown is playing.
    virtual bool getIsOnCompare() = 0;
    // Lets the finished showdown offer the next round.
    virtual void setIsContinue() = 0;
    // Hides the ready button and closes a finished showdown.
    virtual void closeReadyBtn() = 0;
    // What opening the room cost: room cards and gold.
    virtual void showUseCard(int cards, int gold) = 0;
    // The 300 s timer that answers a dissolve vote with yes, and its stop.
    virtual void startScheduleAgreeClientClose() = 0;
    virtual void closeScheduleAgreeClientClose() = 0;
};

} // namespace GPoker
