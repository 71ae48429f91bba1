#pragma once
// Everything the client knows about the signed-in player and the room being played: identity
// texts and the login-server address, the player tables of the login answer (through dataSql),
// the room-number texts, the room's round count and flags, and the seat registry.
// Main thread only; no locks.

#include "CConfig/Singleton.h"
#include "playerdb/dataSql.h"

#include <cstdint>
#include <memory>
#include <string>

class cPlayer : public Singleton<cPlayer>, public dataSql {
public:
    class SeatManager;

    // The room-number and room texts while no room is held.
    static constexpr const char* kNoRoom = "nullptr";

    cPlayer();
    virtual ~cPlayer();

    virtual int getRoundALL() const { return roundAll_; }
    virtual void setRoundALL(int rounds) { roundAll_ = rounds; }
    virtual bool getIsRoundEND() const { return roundEnd_; }
    virtual void setIsRoundEND(bool end) { roundEnd_ = end; }
    void setInGame(bool on) { inGame_ = on; }
    bool getInGame() const { return inGame_; }
    const std::string& GetHeadPath() const { return headPath_; }
    void SetHeadPath(const std::string& path) { headPath_ = path; }

    // "Gold" and "Card" of "userdb" / "userdb"; false (outputs untouched) without that group.
    bool getMoney(int& gold, int& cards) const;
    // "TotalPoint" of "userdb" / "userdb"; 0 without it. SetScore writes it when present.
    int GetScore() const;
    void SetScore(int score);

    // Registers the own seat: room number and room text, then the seat under the own account
    // with the head URL, as owner. The registry's result (0 when the record cannot be made).
    int insertMySeatNum(const std::string& roomNumber, const std::string& roomText,
                        const std::string& nickname, int seat, int score);
    int insertPlayer(const std::string& account, const std::string& nickname,
                     const std::string& head, int seat, int score, bool owner);
    // Seat records whose "Online" is 1; 0 without a registry.
    int getUserToRoom() const;

    // The seat registry: null until the first seat insert of a room.
    SeatManager* getSeats() const { return seats_.get(); }
    // The registry, made (template block "dataStructure") when missing.
    SeatManager* makeSeats();
    // Deletes the registry with both its tables (the player left the room).
    void deleteSeats();

    const std::string& getPid() const { return pid_; }
    void setPid(const std::string& pid) { pid_ = pid; }
    const std::string& getAccount() const { return account_; }
    void setAccount(const std::string& account) { account_ = account; }
    const std::string& getUserId() const { return userId_; }
    void setUserId(const std::string& id) { userId_ = id; }
    const std::string& getAddress() const { return address_; }
    void setAddress(const std::string& address) { address_ = address; }
    const std::string& getPassword() const { return password_; }
    void setPassword(const std::string& password) { password_ = password; }
    const std::string& getLoginHost() const { return loginHost_; }
    void setLoginHost(const std::string& host) { loginHost_ = host; }
    int getLoginPort() const { return loginPort_; }
    void setLoginPort(int port) { loginPort_ = port; }
    const std::string& getHorseCard() const { return horseCard_; }
    void setHorseCard(const std::string& picture) { horseCard_ = picture; }
    const std::string& getRoomNumber() const { return roomNumber_; }
    void setRoomNumber(const std::string& room) { roomNumber_ = room; }
    const std::string& getRoomText() const { return roomText_; }
    void setRoomText(const std::string& text) { roomText_ = text; }
    const std::string& getHeadUrl() const { return headUrl_; }
    void setHeadUrl(const std::string& url) { headUrl_ = url; }
    int getSex() const { return sex_; }
    void setSex(int sex) { sex_ = sex; }

protected:
    void takeIdentity(const std::string& account, const std::string& pid,
                      const std::string& userId) override;

private:
    void resetValues();

    [[maybe_unused]] int32_t unused_ = 0;
    std::string pid_;
    std::string account_;
    std::string userId_;
    std::string address_;
    std::string password_;
    [[maybe_unused]] uint8_t unusedFlag_ = 0;
    std::unique_ptr<SeatManager> seats_;
    std::string headPath_;
    std::string loginHost_;
    int loginPort_ = 0;
    std::string horseCard_;
    std::string roomNumber_ = kNoRoom;
    std::string roomText_ = kNoRoom;
    std::string headUrl_;
    int sex_ = 0;
    int roundAll_ = 0;
    bool roundEnd_ = false;
    bool inGame_ = false;
};
