#pragma once
// The thirteen-card table on screen: four seat widgets, the ready, invite, chat, exit and
// settings buttons, the voice button, and the hosts of the arrangement screen, the showdown and
// the chat panel. The table panel adds it as its child "game". It owns the table controller,
// which drives it only through GameTableUICallback; what each of those calls shows is here, with
// the screen's own controls, prompts and bus listeners.
//
// The controller may close the table (exitRoom) inside one of its handlers, which destroys this
// screen and the controller with it: no code here touches a member once the table panel is
// closed. Main thread only.

#include "GUI/Base/VXLayer.h"
#include "GameTable/GPoker/GameTableUICallback.h"
#include "hostkit/base/Value.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/ui/Widget.h"

#include <array>
#include <string>
#include <unordered_map>

namespace hostkit {
class Button;
}

namespace GPoker {

class CardUI;
class CompareUI;
class GameTableLogic;
class PlayerUI;

class GameTableUI : public VX::VXLayer, public GameTableUICallback {
public:
    static constexpr int kSeatWidgets = 4;
    static constexpr const char* kLayout = "Game01.csb";
    static constexpr const char* kCardSheet = "GPoker/plist/card.plist";
    // Children of the running scene that the screen looks for.
    static constexpr const char* kQuitPromptName = "GAMESERVER_CTECT_QUIT";
    static constexpr const char* kVotePromptName = "GAMESERVER_CTECT_CLIENT_QUIT";
    static constexpr const char* kFinalResultName = "GPokerResultUI";
    static constexpr const char* kPlayerInfoName = "PlayerInfoLayer";
    // A child of the screen.
    static constexpr const char* kSetLayerName = "Setlayer";
    // The 300 s timer that agrees to a dissolve vote.
    static constexpr const char* kAutoAgreeKey = "GameTableUI.autoAgreeClientOuit";
    static constexpr double kAutoAgreeDelay = 300.0;
    static constexpr int kChildScreenZ = 100;
    static constexpr int kChatZ = 99;
    static constexpr int kVoiceButtonZ = 999999;

    GameTableUI();
    ~GameTableUI() override;

    // The factory bound to the game name "GPoker": a new screen, null when it cannot be made.
    static GameTableUI* create();

    // Base init, the layout, then the controller (4 seat slots) and its enterGame.
    bool init() override;
    // The card sheet, the voice-playing listeners and the mode check.
    void onEnter() override;
    void onExit() override;
    void BindEvent() override;

    // False, after the internal-fault box, when "Game01.csb" cannot be loaded.
    virtual bool LoadLayerout();

    // --- GameTableUICallback ---
    void addUser(int view, std::string account, std::string headUrl, std::string nickname,
                 int money, bool master, bool ready, std::string ip, std::string userId,
                 eUserState state) override;
    void removeUser(int view) override;
    void setUserOutLine(int view) override;
    void setUserName(int view, const std::string& name) override;
    void setUserMoney(int view, int money) override;
    void clearUsersMoney() override;
    void showUserReady(int view, bool ready) override;
    void UserChart(int view, int chatId, int sex) override;
    void UserChat(int view, std::string text, std::string account) override;
    bool ShowInvitation(bool show) override;
    void ShowHandCardList(MY_DEAL* deal, bool special) override;
    void ShowGameResult(int round, std::unordered_map<std::string, MY_DEAL>* hands, def* record,
                        bool flag) override;
    void OperatorCardSuccess(int view) override;
    void OperatorCardSuccess(int view, int state) override;
    void OperatorCardFailed(int id) override;

    // "GAMEINFO.SCORE" {"seat", "score"}: the score shown at that view seat.
    virtual void AddScore(const hostkit::Value& value);
    // "20013": nothing.
    virtual void receiveRebuyMsg(const hostkit::Value& value);

    void exitRoom() override;
    void voteToExitRoom() override;
    void resetToReady(int view) override;
    void setRoomNum(int round) override;

    // Hides the table panel's round counter.
    virtual void resetRoomNum();
    // The owner frame of every seated player from the seat records.
    virtual void resetMaster();

    bool getSelfReady() override { return selfReady_; }
    void setSelfReady(bool ready) override { selfReady_ = ready; }
    void setIsInGame(bool on) override { inGame_ = on; }
    bool getIsInGame() override { return inGame_; }
    void showReadyButton(bool show) override;
    bool getIsOnCompare() override;
    void setIsContinue() override;
    void closeReadyBtn() override;
    void showUseCard(int cards, int gold) override;
    void startScheduleAgreeClientClose() override;
    void closeScheduleAgreeClientClose() override;

    // --- own operations ---
    // "RESUME_PALY_POSITION_EVENT": the seats at their showdown (true) or home positions.
    void changePlayerPosition(const hostkit::Value& value);
    // "StartPlayAudio" / "StopPlayAduio" {"uid"}: the voice-playing sign of that player's seat.
    void ShowRecordAction(const hostkit::Value& value);
    void HideRecordAction(const hostkit::Value& value);
    // "CLEAR.GAME.NUM.EVENT": the controller's round back to 0.
    void resetGameNum();
    // "RESET.GAME.CONTINUE.EVENT": the next room after the final result.
    void resetGameReady();
    // The exit prompts' yes: 10500 asks the others to dissolve the room.
    void mOK(int kind);
    void autoAgreeClientOuit(float dt);

    void Invite(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void SetReady(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void ChartButton(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void OpenSetLayer(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void onExitRoom(hostkit::Ref* sender);

    // For the screens it hosts and for tests.
    GameTableLogic* getController() const { return controller_; }
    PlayerUI* getSeatWidget(int view) const;
    CardUI* getArrangement() const { return arrangement_; }
    CompareUI* getShowdown() const { return showdown_; }
    hostkit::Node* getChatPanel() const { return chat_; }
    hostkit::Node* getPanel() const { return panel_; }
    hostkit::Button* getInviteButton() const { return invite_; }
    hostkit::Button* getReadyButton() const { return ready_; }
    hostkit::Button* getExitButton() const { return exit_; }
    hostkit::Button* getSetButton() const { return settings_; }

private:
    // The widget of a valid view seat, null for any other seat or a seat without widget.
    PlayerUI* seatAt(int view) const;
    // The seat of the player a voice event names ({"uid": account}); null when not seated here.
    PlayerUI* seatOfPlayer(const hostkit::Value& value) const;
    void showOffline(PlayerUI* seat);
    // Closes every player information popup beside the seats, hides the chat panel and removes
    // the settings dialog: the table changes under them.
    void closeOverlays();
    void removeArrangement();
    void removeShowdown();
    // The state icons of the seat records at the deal (arranging) or the showdown (done).
    void showSeatStates(bool showdown);
    // Shows the two-button exit prompt with the text; yes asks to dissolve the room.
    void showQuitPrompt(const char* textKey);
    // Sends a request without body under the own account.
    static void sendHeaderOnly(int id);

    GameTableLogic* controller_ = nullptr;
    std::array<PlayerUI*, kSeatWidgets> seats_{};
    CardUI* arrangement_ = nullptr;
    CompareUI* showdown_ = nullptr;
    hostkit::Node* chat_ = nullptr;
    hostkit::Node* panel_ = nullptr;
    hostkit::Button* invite_ = nullptr;
    hostkit::Button* ready_ = nullptr;
    hostkit::Button* exit_ = nullptr;
    hostkit::Button* settings_ = nullptr;
    bool inGame_ = false;
    bool selfReady_ = false;
};

} // namespace GPoker
