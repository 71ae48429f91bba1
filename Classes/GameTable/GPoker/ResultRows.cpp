/*
 * Fills the rows of a result panel from configuration values, the local player's data and the seat
 * records. The configuration lookups give the table size, from which columnWidth and centre spread
 * the rows evenly over the panel. The show functions then find a row's widgets by name and leave
 * out what the layout lacks. Nothing is stored here, so each call reads the current state.
 */
#include "GameTable/GPoker/ResultRows.h"

#include "Basic/AvatarFile.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/tool.h"
#include "DBConfig/DBConfig.h"
#include "Interface/RoomLogic.h"
#include "hostkit/files/Files.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <algorithm>

namespace GPoker {

namespace {

// Scores below this are the servers' "no value", shown as 0.
constexpr int kLowestScore = -99998;

// A missing database, script or group ends in the same LEVELS_NO_VALUE, so callers have a single
// case to test.
int valueOf(const std::string& group, const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    const Levels* levels = script ? script->getLevels(group) : nullptr;
    return levels ? levels->getIntValue(key) : LEVELS_NO_VALUE;
}

int roomMode() {
    RoomLogic* logic = RoomLogic::existing();
    // Without a room logic the mode is 0, and modeValue then reads group "config0".
    return logic ? logic->getGameMode() : 0;
}

} // namespace

int ResultRows::modeValue(const std::string& key) {
    return valueOf("config" + std::to_string(roomMode()), key);
}

int ResultRows::configValue(const std::string& key) {
    return valueOf("config", key);
}

int ResultRows::tableSize() {
    return modeValue("RoomMax");
}

int ResultRows::layoutRows() {
    return configValue("RoomMax");
}

hostkit::Node* ResultRows::row(hostkit::Node* panel, int k) {
    return panel ? panel->childByName("wanjia" + std::to_string(k)) : nullptr;
}

void ResultRows::hideRows(hostkit::Node* panel, int count) {
    // Only the upper end needs clamping: a count of zero or less never enters the loop.
    const int rows = std::min(count, kMaxRows);
    for (int k = 1; k <= rows; ++k) {
        if (hostkit::Node* r = row(panel, k))
            r->setVisible(false);
    }
}

float ResultRows::columnWidth(hostkit::Node* panel, int size) {
    // The size comes from configuration and may be absent; this also keeps the division from a
    // zero divisor.
    if (panel == nullptr || size <= 0)
        return 0;
    return panel->boundingBox().size.width / static_cast<float>(size);
}

void ResultRows::centre(hostkit::Node* row, int k, float width) {
    // Half a column plus the columns before it: width 200 and k 3 give 100 + 400 = 500.
    if (row != nullptr)
        row->setPositionX(width * 0.5f + width * static_cast<float>(k - 1));
}

std::string ResultRows::pointsText(int points) {
    // The bound itself is still a score: -99998 is shown as it is, -99999 becomes "0".
    if (points < kLowestScore)
        points = 0;
    return points > 0 ? "+" + std::to_string(points) : std::to_string(points);
}

void ResultRows::showPoints(hostkit::Node* row, const std::string& text) {
    hostkit::Node* points = row ? row->childByName("jifen") : nullptr;
    if (auto* digits =
            dynamic_cast<hostkit::BitmapText*>(points ? points->childByName("jifenshu") : nullptr))
        digits->setText(text);
}

void ResultRows::showPlayer(hostkit::Node* row, const std::string& account,
                            const std::string& nickname, bool owner) {
    if (row == nullptr)
        return;
    if (auto* name = dynamic_cast<hostkit::Text*>(row->childByName("name")))
        name->setText(tool::getReallyString(nickname));
    const std::string avatar = AvatarFile::pathFor(account);
    if (auto* head = dynamic_cast<hostkit::Image*>(row->childByName("touxiang"))) {
        // Without a stored file the head keeps the picture it already has.
        if (!avatar.empty() && hostkit::Files::get().exists(avatar))
            head->loadPicture(avatar);
    }
    // With owner false the frame is not touched, so an owner frame loaded earlier stays.
    if (owner) {
        if (auto* frame = dynamic_cast<hostkit::Image*>(row->childByName("biankuang")))
            frame->loadPicture("game/Avatarbox_1.png");
    }
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    // The empty check keeps a row without an account from being marked as the own one while the
    // local account is empty too.
    const bool own = player != nullptr && !account.empty() && player->getAccount() == account;
    if (hostkit::Node* mark = row->childByName("wo"))
        mark->setVisible(own);
}

bool ResultRows::isOwner(const std::string& account) {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    cPlayer::SeatManager* seats = player ? player->getSeats() : nullptr;
    LevelManage* copy = seats ? seats->getCopyTable() : nullptr;
    const Levels* record = copy ? copy->getLevels(account) : nullptr;
    // A missing player, seat table or record counts as not the owner.
    return record != nullptr && record->getStrValue("Master") == "true";
}

} // namespace GPoker
