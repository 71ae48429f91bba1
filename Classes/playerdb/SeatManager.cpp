/*
 * Keeps one record per player, keyed by account, in two parallel tables. Adding a player writes to
 * both, while score, ready and master changes go only to table_. The last total and the horse
 * values are written to both, and the last total is read back from copy_. Because outPlayer leaves
 * copy_ alone, a departed player's last total can still be read. Lookups accept tables that do not
 * exist yet and treat them as having no players.
 */
#include "playerdb/SeatManager.h"

#include "GUI/InternalFault.h"

#include <vector>

namespace {

const char* const kTemplate = "oneRoomType";

// Changes the key when the record has it, inserts it otherwise.
void changeOrInsert(Levels& record, const std::string& key, const std::string& value) {
    if (record.changeStrValue(key, value) == 0)
        record.insert(key, value);
}

void changeOrInsert(Levels& record, const std::string& key, int value) {
    if (record.changeIntValue(key, value) == 0)
        record.insert(key, value);
}

} // namespace

// With null templates, existing records can still be updated, but recordIn cannot create new ones.
cPlayer::SeatManager::SeatManager(LevelManage* templates) : templates_(templates) {}

cPlayer::SeatManager::~SeatManager() = default;

Levels* cPlayer::SeatManager::recordOf(const LevelManage* table, const std::string& account) const {
    return table ? table->getLevels(account) : nullptr;
}

Levels* cPlayer::SeatManager::getPlayer(const std::string& account) const {
    return recordOf(table_.get(), account);
}

// Returns the account's record, or clones the template into a new one. Null means that the
// template is missing, or that copying or inserting failed.
Levels* cPlayer::SeatManager::recordIn(LevelManage& table, const std::string& account) {
    if (Levels* found = table.getLevels(account))
        return found;
    Levels* model = templates_ ? templates_->getLevels(kTemplate) : nullptr;
    if (model == nullptr)
        return nullptr;
    auto record = std::make_unique<Levels>();
    if (!model->copy_Level(record.get()))
        return nullptr;
    // The pointer is taken before release(), which leaves the unique_ptr empty as it hands the
    // record to the table.
    Levels* made = record.get();
    if (table.insert(account, record.release()) == 0)
        return nullptr;
    return made;
}

// Adding an account that is already seated updates its record in place, so there are no
// duplicates. Returns 1 when both tables were written and 0 when a record could not be obtained.
int cPlayer::SeatManager::insertPlayer(const std::string& account, const std::string& nickname,
                                       const std::string& head, int seat, int totalPoint,
                                       bool owner) {
    if (!table_)
        table_ = std::make_unique<LevelManage>();
    if (!copy_)
        copy_ = std::make_unique<LevelManage>();
    for (LevelManage* table : {table_.get(), copy_.get()}) {
        Levels* record = recordIn(*table, account);
        if (record == nullptr)
            return 0;
        record->changeIntValue("SeatNum", seat);
        record->changeStrValue("NickName", nickname);
        record->changeStrValue("head", head);
        record->changeStrValue("Master", owner ? "true" : "false");
        record->changeIntValue("TotalPoint", totalPoint);
        // Inserted if absent, whereas the plain changes around it count on the template to supply
        // their keys.
        changeOrInsert(*record, "LastTotalPoint", totalPoint);
        record->changeIntValue("Online", 1);
    }
    return 1;
}

// Takes ownership of the given table, so the caller must not delete it. The previous table is
// freed unless it is the same one, and copy_ is rebuilt from scratch, dropping whatever it held.
bool cPlayer::SeatManager::insertPlayer(LevelManage* seats) {
    // The table already held is kept, not freed and then read.
    if (seats != table_.get())
        table_.reset(seats);
    copy_ = std::make_unique<LevelManage>();
    if (!table_ || !table_->copyLevel(copy_.get(), true)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    // Values are collected first so that no record is written while the groups are being walked. A
    // TRPToNow of "120" then becomes a LastTotalPoint of "120" in both tables.
    std::vector<std::pair<std::string, std::string>> points;
    for (const auto& group : table_->groups())
        points.emplace_back(group.first, group.second->getStrValue("TRPToNow"));
    for (const auto& point : points)
        setLastTotalPoint(point.first, point.second);
    return true;
}

int cPlayer::SeatManager::getSeatNum(const std::string& account) const {
    const Levels* record = getPlayer(account);
    // An unknown account gives LEVELS_NO_VALUE here, while GetScore answers 0.
    return record ? record->getIntValue("SeatNum") : LEVELS_NO_VALUE;
}

bool cPlayer::SeatManager::outPlayer(const std::string& account) {
    return table_ && table_->delLevels(account) != 0;
}

bool cPlayer::SeatManager::setMaster(const std::string& account) {
    Levels* chosen = account.empty() ? nullptr : getPlayer(account);
    // Rejecting an unknown account before the loop keeps the current master in place. A record
    // found here also proves that table_ exists.
    if (chosen == nullptr)
        return false;
    for (const auto& group : table_->groups()) {
        // Any text other than "false" counts as master. Stopping at the first match relies on
        // there being at most one; if that is the chosen player, the flag is set again below.
        if (group.second->getStrValue("Master") != "false") {
            group.second->changeStrValue("Master", "false");
            break;
        }
    }
    chosen->changeStrValue("Master", "true");
    return true;
}

// Answers the nickname, not the account, and an empty string when nobody is master.
std::string cPlayer::SeatManager::getMaster() const {
    if (!table_)
        return "";
    for (const auto& group : table_->groups()) {
        if (group.second->getStrValue("Master") != "false")
            return group.second->getStrValue("NickName");
    }
    return "";
}

// Compares seats as text, so "3" matches a stored "3" but not "03". The account is written only on
// a match, and the returned record still belongs to table_.
const Levels* cPlayer::SeatManager::bySeatText(const std::string& seatText,
                                               std::string* account) const {
    if (!table_)
        return nullptr;
    for (const auto& group : table_->groups()) {
        if (group.second->getStrValue("SeatNum") == seatText) {
            *account = group.first;
            return group.second.get();
        }
    }
    return nullptr;
}

std::string cPlayer::SeatManager::getUserID(const std::string& seatText) const {
    std::string account;
    return bySeatText(seatText, &account) ? account : "";
}

std::string cPlayer::SeatManager::getUserName(const std::string& seatText) const {
    std::string account;
    const Levels* record = bySeatText(seatText, &account);
    return record ? record->getStrValue("NickName") : "";
}

void cPlayer::SeatManager::SetReady(const std::string& account, bool ready) {
    if (Levels* record = getPlayer(account))
        record->changeStrValue("SartType", ready ? "true" : "false");
}

bool cPlayer::SeatManager::GetReady(const std::string& account) const {
    const Levels* record = getPlayer(account);
    // An unknown account is not ready; a known one is ready unless its value is exactly "false".
    return record != nullptr && record->getStrValue("SartType") != "false";
}

int cPlayer::SeatManager::GetScore(const std::string& account) const {
    const Levels* record = getPlayer(account);
    // Zero can mean either a score of zero or an unknown account.
    return record ? record->getIntValue("TotalPoint") : 0;
}

void cPlayer::SeatManager::SetScore(const std::string& account, int score) {
    if (Levels* record = getPlayer(account))
        record->changeIntValue("TotalPoint", score);
}

int cPlayer::SeatManager::getLastTotalPoint(const std::string& account) const {
    // Reads copy_, so SetScore and outPlayer do not affect the answer.
    const Levels* record = recordOf(copy_.get(), account);
    return record ? record->getIntValue("LastTotalPoint") : 0;
}

void cPlayer::SeatManager::setLastTotalPoint(const std::string& account, const std::string& value) {
    // Either table may be null or lack the account; recordOf then gives null and that table is
    // skipped.
    for (LevelManage* table : {table_.get(), copy_.get()}) {
        if (Levels* record = recordOf(table, account))
            changeOrInsert(*record, "LastTotalPoint", value);
    }
}

void cPlayer::SeatManager::setLastTotalPoint(const std::string& account, int value) {
    setLastTotalPoint(account, std::to_string(value));
}

// Zeroes both totals for every player in both tables, including those who have left table_ but
// remain in copy_. TRPToNow is cleared as well as the LastTotalPoint taken from it.
void cPlayer::SeatManager::clearLastTotalPoint() {
    for (LevelManage* table : {table_.get(), copy_.get()}) {
        if (table == nullptr)
            continue;
        for (const auto& group : table->groups()) {
            for (const char* key : {"LastTotalPoint", "TRPToNow"}) {
                if (group.second->getIntValue(key) != 0)
                    group.second->changeIntValue(key, 0);
            }
        }
    }
}

void cPlayer::SeatManager::setHorseInfo(const std::string& account, int selectHorse, int horseSuit,
                                        int horsePoint) {
    // All three values must be positive or nothing is written: 2, 0, 5 leaves the earlier horse
    // values intact, so a record does not end up with a mixed set.
    if (selectHorse <= 0 || horseSuit <= 0 || horsePoint <= 0)
        return;
    for (LevelManage* table : {table_.get(), copy_.get()}) {
        if (Levels* record = recordOf(table, account)) {
            changeOrInsert(*record, "SelectHorse", selectHorse);
            changeOrInsert(*record, "HorseSuit", horseSuit);
            changeOrInsert(*record, "HorsePoint", horsePoint);
        }
    }
}
