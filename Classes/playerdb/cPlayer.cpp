/*
 * Keeps the player's identity and room texts as members, reads money and total score from the
 * login tables through getLevel, and passes seat work to a registry that makeSeats builds on first
 * use. A login answer taken in by dataSql::insert comes back through takeIdentity, which sets the
 * account that insertMySeatNum later uses as the key of the own seat.
 */
#include "playerdb/cPlayer.h"

#include "Basic/EncryptKeys.h"
#include "DBConfig/DBConfig.h"
#include "playerdb/SeatManager.h"

cPlayer::cPlayer() : Singleton<cPlayer>(this) {
    SetNewEncryptKey(keys::kPlayerStoreKey.seed, keys::kPlayerStoreKey.key, 0);
}

cPlayer::~cPlayer() {
    resetValues();
    seats_.reset();
    releaseTables();
}

// Leaves the seat registry and the login tables alone; the destructor drops those itself.
void cPlayer::resetValues() {
    pid_.clear();
    account_.clear();
    userId_.clear();
    address_.clear();
    password_.clear();
    headPath_.clear();
    loginHost_.clear();
    loginPort_ = 0;
    horseCard_.clear();
    roomNumber_ = kNoRoom;
    roomText_ = kNoRoom;
    headUrl_.clear();
    sex_ = 0;
    roundAll_ = 0;
    roundEnd_ = false;
    inGame_ = false;
}

void cPlayer::takeIdentity(const std::string& account, const std::string& pid,
                           const std::string& userId) {
    account_ = account;
    pid_ = pid;
    userId_ = userId;
}

bool cPlayer::getMoney(int& gold, int& cards) const {
    const Levels* user = getLevel("userdb", "userdb");
    if (user == nullptr)
        return false;
    gold = user->getIntValue("Gold");
    cards = user->getIntValue("Card");
    return true;
}

int cPlayer::GetScore() const {
    const Levels* user = getLevel("userdb", "userdb");
    if (user == nullptr)
        return 0;
    const int score = user->getIntValue("TotalPoint");
    // An entry without a value counts as a score of 0, so the marker never reaches a sum or a
    // label.
    return score == LEVELS_NO_VALUE ? 0 : score;
}

void cPlayer::SetScore(int score) {
    if (Levels* user = getLevel("userdb", "userdb"))
        user->changeIntValue("TotalPoint", score);
}

cPlayer::SeatManager* cPlayer::makeSeats() {
    if (!seats_) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        // Without a DBConfig the registry is still made, with no template source. It keeps that
        // null until deleteSeats, because later calls return the registry already held.
        seats_ = std::make_unique<SeatManager>(db ? db->getdatatoS() : nullptr);
    }
    return seats_.get();
}

void cPlayer::deleteSeats() {
    seats_.reset();
}

int cPlayer::insertMySeatNum(const std::string& roomNumber, const std::string& roomText,
                             const std::string& nickname, int seat, int score) {
    // Must come first, since seats_ is used directly below. The room texts stay set even when the
    // insert returns 0.
    makeSeats();
    roomNumber_ = roomNumber;
    roomText_ = roomText;
    return seats_->insertPlayer(account_, nickname, headUrl_, seat, score, true);
}

int cPlayer::insertPlayer(const std::string& account, const std::string& nickname,
                          const std::string& head, int seat, int score, bool owner) {
    return makeSeats()->insertPlayer(account, nickname, head, seat, score, owner);
}

int cPlayer::getUserToRoom() const {
    const LevelManage* table = seats_ ? seats_->getTable() : nullptr;
    if (table == nullptr)
        return 0;
    int present = 0;
    for (const auto& group : table->groups())
        present += group.second->getIntValue("Online") == 1 ? 1 : 0;
    return present;
}
