#pragma once
// The non-visual controller of one thirteen-card table. The table screen makes one when it
// opens and deletes it when it closes. It binds the table's message ids to the room logic,
// keeps the table's model (who sits where and is ready, the own hand and the row of each card,
// the hands of the showdown, the round, the pending result), sends the arrangement and the
// resend request, and drives the screen only through GameTableUICallback.
//
// The screen may delete the controller inside any call it gets; the handlers then stop at once.
// Records reach the handlers borrowed from the room logic, which frees them after the
// dispatch; the score record handed to the screen is a copy the screen owns. Main thread only.

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "GameTable/GPoker/GameTableSeats.h"
#include "GameTable/GPoker/GameTableUICallback.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "GameTable/GPoker/POKEREX.h"
#include "Interface/GameEventMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Levels;
class LevelManage;
class sLevelManage;

namespace GPoker {

class GameTableLogic : public GameEventMessage {
public:
    // The hint counters, one per kind of candidate; straights and straight flushes share one,
    // flushes and full houses another.
    enum HintCounter : int {
        kPairsHint,
        kTwoPairsHint,
        kTriplesHint,
        kFourHint,
        kStraightHint,
        kFlushHint,
        kHintCounters
    };

    // The screen is not owned. The ready flags get one slot per seat (none for seats <= 0).
    GameTableLogic(GameTableUICallback* callback, int seats);
    ~GameTableLogic() override;

    // --- messages ---
    int dealGameMessage(int id, def* record) override;
    // Binds the table's 29 incoming ids.
    void Bind() override;
    virtual int dealUserReady(int id, def* record);
    virtual int dealSitDown(def* record);
    virtual int dealUserChart(int id, def* record);
    virtual int dealSendCardResp(def* record);
    virtual int dealGameResult(def* record);
    virtual int dealGameCompare(def* record);
    virtual int dealOperatorCard(int id, def* record);
    // Nothing calls it; 1.
    virtual int dealExitGame(int id, def* record);
    // Leaving and closure, the dissolve vote and the extension of a finished room.
    virtual int dealExitGameNoStart(int id, def* record);
    virtual int dealExitGameStart(int id, def* record);
    virtual int dealRebuy(int id, def* record);
    // Forgets the own hand, the hands and the round results.
    virtual void Clear();
    // Nothing calls it; does nothing.
    virtual void writeRecord(int, int, sLevelManage*) {}

    // --- seats ---
    virtual int viewToLogicSeatModeFour(int v) const { return seats_.viewToLogicSeatModeFour(v); }
    virtual int logicToViewSeatModeFour(int s) const { return seats_.logicToViewSeatModeFour(s); }
    virtual int logicToViewSeatModeThree(int s) const { return seats_.logicToViewSeatModeThree(s); }
    virtual int logicToViewSeatModeTwo(int s) const { return seats_.logicToViewSeatModeTwo(s); }
    virtual int logicToViewSeatNo(int s) const { return seats_.logicToViewSeatNo(s); }
    virtual int logicToViewPosModeThree(int s) const { return seats_.logicToViewPosModeThree(s); }
    virtual int logicToViewPosModeTwo(int s) const { return seats_.logicToViewPosModeTwo(s); }
    virtual int logicToViewPos(int s) const { return seats_.logicToViewPos(s); }
    virtual void setSeatOffset(int ownSeat) { seats_.setSeatOffset(ownSeat); }
    virtual void SetMySeatNo(int seat) { seats_.SetMySeatNo(seat); }
    virtual bool IsVaildSeat(int v) const { return seats_.IsVaildSeat(v); }
    // Whether every seat of the table has a present player; shows the invitation or the ready
    // button accordingly.
    virtual bool checkUserFull();
    // loadUser(false).
    virtual bool enterGame();
    // Back to the start of a round: ready flags, hint counters and round 0, the own hand, the
    // hands and the round results emptied.
    virtual void initGameData();
    // The answers of the prompts of the dissolve vote (only 10510 sends anything).
    virtual void mOK(int id);
    virtual void mCancel(int id);
    // Shows every player of the seat registry; with refresh, players who are gone leave their
    // seats. The result of checkUserFull(), false without a registry.
    virtual bool loadUser(bool refresh);

    // --- the own hand ---
    // The row (3, 5 and 5 cards) goes to the front, middle or back row: false, changing
    // nothing, for another count or a card that is not in the hand.
    bool SetOne(const std::vector<POKER>& row);
    bool SetTwo(const std::vector<POKER>& row);
    bool SetThree(const std::vector<POKER>& row);
    // Takes the row's cards back, appending them to out.
    void CancelOne(std::vector<POKER>& out);
    void CancelTwo(std::vector<POKER>& out);
    void CancelThree(std::vector<POKER>& out);
    // The row's cards, after sorting the hand by PokerEXCompare.
    void GetOne(std::vector<POKER>& out);
    void GetTwo(std::vector<POKER>& out);
    void GetThree(std::vector<POKER>& out);
    const std::vector<POKEREX>& ownHand() const { return ownHand_; }

    // --- rules ---
    int CompareCard(std::vector<POKER>& a, std::vector<POKER>& b);
    int GetCardType(std::vector<POKER>& row);
    void sortSpecialPoker(std::vector<POKER>& hand, int type);
    const CLogic_ShiSanZhang& rules() const { return rules_; }

    // --- hints over the cards not yet placed; each appends the next hint to out ---
    void callOnPairs(std::vector<POKER>& out);
    void callOnTPairs(std::vector<POKER>& out);
    void callOnTriples(std::vector<POKER>& out);
    void callOnFour(std::vector<POKER>& out);
    void callOnStraight(std::vector<POKER>& out);
    void callOnFlush(std::vector<POKER>& out);
    void callOnFullHouse(std::vector<POKER>& out);
    void callOnGrandStraight(std::vector<POKER>& out);
    // Whether the hint button of the row category (2 to 9) has anything to show.
    bool canBtnTipsShow(int category);
    void clearAllIndexs();
    uint8_t hintIndex(HintCounter counter) const { return hints_[counter]; }

    // Sends the arrangement (front 3, middle 5, back 5 cards) with the special-hand type
    // claimed; nothing is sent without the message templates. Whether the link took it.
    bool SendOpenCards(const std::vector<POKER>& front, const std::vector<POKER>& middle,
                       const std::vector<POKER>& back, int specialType);

    void setSpecialCardType(int type) { specialType_ = type; }
    int getSpecialCardType() const { return specialType_; }
    void setGameNum(int round) { round_ = round; }
    int getGameNum() const { return round_; }
    void initGameNum() { round_ = 0; }
    // Empties the other seats and shows the registry again, without the players who are gone.
    void refreshPlayerInfo();
    // The local cost of extending the room, taken from the player's room cards and gold; false
    // when they do not cover it or the cost is not configured.
    bool reBuyToDeductMoney();

    // The model, for the screens.
    const std::unordered_map<std::string, MY_DEAL>& hands() const { return hands_; }
    bool isResultPending() const { return resultPending_ != 0; }
    bool readyFlag(int view) const;
    // The view seat of a logical seat, or -1 when the seat is not one of this table (or the
    // table has no seats of its size).
    int viewOfSeat(int seat) const;

private:
    // The own account, "" without a player.
    std::string ownAccount() const;
    // The view seat of an account, or -1 when it has no seat of this table.
    int viewOf(const std::string& account) const;
    std::vector<POKER> unplaced() const;
    bool placeRow(const std::vector<POKER>& row, size_t count, int8_t rowId);
    void takeRowBack(int8_t rowId, std::vector<POKER>& out);
    void readRow(int8_t rowId, std::vector<POKER>& out);
    void chargeRoomCards();
    void releaseRoundResults();
    // A score record with "SettlePoint" for every player, or a seat table that is missing:
    // the round's scores cannot be shown.
    int abandonScores(int line);
    // 10403 and 10600: the player leaves the seat, or stays offline while a game runs.
    void playerLeft(const std::string& account);
    void playerDropped(const std::string& account);
    // The game-record index line of a room extended for more rounds.
    void saveExtensionIndex();
    // A prompt answer that calls the handler while this controller lives.
    std::function<void(int)> answer(void (GameTableLogic::*handler)(int));

    CLogic_ShiSanZhang rules_;
    GameTableUICallback* callback_;
    std::unordered_map<std::string, MY_DEAL> hands_;
    std::vector<POKEREX> ownHand_;
    std::vector<std::unique_ptr<sLevelManage>> roundResults_;
    int specialType_ = 0;
    GameTableSeats seats_;
    int round_ = 0;
    std::unique_ptr<uint8_t[]> readyFlags_;
    uint8_t resultPending_ = 0;
    int handCount_ = 0;
    uint8_t hints_[kHintCounters] = {};
    // Gone with this object: the screen may close, and delete the controller, inside any of
    // its calls, so a handler asks after each call whether it may go on.
    std::shared_ptr<void> life_ = std::make_shared<int>(0);
};

} // namespace GPoker
