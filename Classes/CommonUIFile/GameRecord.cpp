/*
 * Shows past games as a list of rooms with summed scores and, for a pressed room, a list of its
 * rounds, one view at a time under root_. Filling a room row stores a RoomRef in refs_ and its
 * address in the row; after a press drops that view, the address leads back to the room file. The
 * fill loops share lastRoundNum_ to pass over a repeated round, so it has to be 0 before a new
 * room or game is read. A second set of methods fills the same layouts from GameRecordData.
 */
#include "CommonUIFile/GameRecord.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GameRecordData.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/InternalFault.h"
#include "GUI/WidgetText.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

const char* const kRoomLayout = "Record01.csb";
const char* const kRoundLayout = "Record02.csb";
// 30 rooms at most are examined: the walk stops when this reaches 0.
const int kRoomBudget = 31;

cIndexManger* index() {
    return Singleton<cIndexManger>::mSingleton;
}

hostkit::Node* childOf(hostkit::Node* node, const char* name) {
    return node ? node->childByName(name) : nullptr;
}

// "RoomMax" of the update configuration's "config" group; 0 (no slot hidden) when absent.
int roomMax() {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    Levels* group = script ? script->getLevels("config") : nullptr;
    const int n = group ? group->getIntValue("RoomMax") : LEVELS_NO_VALUE;
    return n == LEVELS_NO_VALUE ? 0 : n;
}

// The room number of a record key: the part before its first "#".
std::string roomNumberOf(const std::string& key) {
    // "1234#2" gives "1234"; without a "#", find returns npos and the whole key is the number.
    return key.substr(0, key.find('#'));
}

// Seconds since 1970 as the device's local date.
std::string localDate(int seconds) {
    const std::time_t t = seconds;
    // The zone may have changed since the last date was shown.
    tzset();
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return "";
    return NKTFormat("%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The player count a mode (or a stored count) stands for, kept to the row's slots: it comes
// from a file.
int playerCount(const std::string& text) {
    // "9" becomes 4 and "-1" becomes 0. The upper bound keeps the loops inside totals, which has
    // kMaxPlayers entries; at 0 they do not run.
    return std::clamp(saturatedInt(text, 0), 0, GameRecord::kMaxPlayers);
}

// Summed in long long, where two ints cannot overflow, then held at the int limits: INT_MAX plus 5
// stays INT_MAX.
int addScore(int total, const std::string& field) {
    const long long sum = static_cast<long long>(total) + saturatedInt(field, 0);
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

GameRecord::GameRecord() = default;

GameRecord::~GameRecord() = default;

bool GameRecord::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI();
}

// Null means a needed part of the layout is missing, though root_ may be attached by then. An
// earlier root is not removed here, so a switch of views calls dropRoot first.
hostkit::ListView* GameRecord::loadList(const char* layout, bool roomRows) {
    hostkit::Node* root = hostkit::LayoutLoader::load(layout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return nullptr;
    }
    root_ = root;
    add(root_);
    hostkit::Node* base = root_->childByName("base");
    auto* list = dynamic_cast<hostkit::ListView*>(childOf(base, "jilvlist"));
    auto* row = list ? dynamic_cast<hostkit::Widget*>(list->childByName("jilv1")) : nullptr;
    auto* back = dynamic_cast<hostkit::Widget*>(childOf(base, "fanhui"));
    if (row == nullptr || back == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return nullptr;
    }
    list->setClipping(true);
    list->setBounce(true);
    // The handler goes on before the row is cloned, since the clone becomes the model for the rows
    // pushed later.
    if (roomRows)
        row->setClickHandler([this](hostkit::Ref* sender) { onPush(sender); });
    list->setItemModel(row->clone());
    list->remove(row);
    if (roomRows)
        back->setClickHandler([this](hostkit::Ref* sender) { onClose(sender); });
    else
        back->setClickHandler([this](hostkit::Ref* sender) { onPop(sender); });
    return list;
}

// The lists lie inside the root, so their pointers are cleared with it. refs_ stays, because
// onPush still needs the pressed row's entry after the drop.
void GameRecord::dropRoot() {
    if (root_ != nullptr)
        remove(root_);
    root_ = nullptr;
    roomList_ = nullptr;
    roundList_ = nullptr;
}

bool GameRecord::loadUI() {
    roomList_ = loadList(kRoomLayout, true);
    if (roomList_ == nullptr)
        return false;
    refreshFirstUI();
    return true;
}

// Has to run before showPlayer, which makes filled slots visible again. With RoomMax 4 and two
// players, slots 1 to 4 are hidden and 1 and 2 come back.
void GameRecord::hideSlots(hostkit::Node* row) {
    const int hidden = roomMax();
    for (int i = 1; i <= hidden; ++i) {
        if (hostkit::Node* slot = row->childByName(NKTFormat("wanjia%d", i)))
            slot->setVisible(false);
    }
}

// slot counts from 1, like the node names. The badge goes by name alone, so two players named like
// the master would both show it.
void GameRecord::showPlayer(hostkit::Node* row, int slot, const std::string& name,
                            const std::string& master, const std::string& score) {
    hostkit::Node* player = row->childByName(NKTFormat("wanjia%d", slot));
    if (player == nullptr)
        return;
    hostkit::Node* nameText = player->childByName("name");
    WidgetText::set(nameText, name);
    if (hostkit::Node* badge = childOf(nameText, "fangzhu"))
        badge->setVisible(name == master);
    WidgetText::set(childOf(childOf(player, "jifen"), "jifenshu"), score);
    player->setVisible(true);
}

void GameRecord::refreshFirstUI() {
    cIndexManger* records = index();
    if (roomList_ == nullptr || records == nullptr)
        return;
    refs_.clear();
    LevelManage* work = nullptr;
    int budget = kRoomBudget;
    std::string mode;
    std::string key;
    std::string master;
    int time = 0;
    for (;;) {
        LevelManage* room = records->getRoomData(&work, mode, key, master, time);
        // Counting down from 31, the 30th room leaves 1 and is handled; the 31st leaves 0 and ends
        // the walk. Rooms that end up without a row count too.
        if (room == nullptr || --budget <= 0)
            break;
        // Without this, a room beginning with the round number the previous room ended on would
        // lose that round.
        lastRoundNum_ = 0;
        hostkit::Widget* row = roomList_->pushDefaultItem();
        if (row == nullptr)
            break;
        // The row keeps a raw pointer to the RoomRef; unique_ptr holds it at a fixed address while
        // refs_ grows.
        refs_.push_back(std::make_unique<RoomRef>(RoomRef{mode, key}));
        row->setName(key);
        row->setUserData(refs_.back().get());
        hostkit::Node* number = row->childByName("fangjianhao");
        WidgetText::set(childOf(number, "shuzi"), roomNumberOf(key));
        WidgetText::set(childOf(number, "shijian"), localDate(time));
        hideSlots(row);

        const int count = playerCount(mode);
        std::vector<std::string> names;
        int totals[kMaxPlayers] = {0, 0, 0, 0};
        int n = 1;
        for (;;) {
            // n is not stepped in this loop, which relies on getDate to move it on and to return
            // an empty line at the end.
            const std::string line = records->getDate(n, room);
            if (line.empty())
                break;
            const std::vector<std::string> fields = parseData(line);
            if (fields.empty() || fields[0] == "NULL")
                continue;
            // A line holds round, master, then name and score in turn, so player i has fields 2i+2
            // and 2i+3. "1 A A 8 B -8" with count 2 gives A with 8 and B with -8.
            for (int i = 0; i < count && static_cast<size_t>(2 * i + 2) < fields.size(); ++i)
                names.push_back(fields[2 * i + 2]);
            // Names are gathered before this test, so a repeated round adds names again but no
            // scores.
            if (fields.size() >= 2 && takeRound(fields[0])) {
                for (int i = 0; i < count && static_cast<size_t>(2 * i + 3) < fields.size(); ++i)
                    totals[i] = addScore(totals[i], fields[2 * i + 3]);
            }
        }
        if (names.empty()) {
            // Nothing finished in this room: no row to open.
            roomList_->removeItem(roomList_->itemCount() - 1);
            refs_.pop_back();
            continue;
        }
        // Two lines for A and B leave A, B, A, B in names, and slots 1 and 2 take the first two.
        // Totals belong to the seat, not to the name.
        for (int i = 0; i < count && static_cast<size_t>(i) < names.size(); ++i)
            showPlayer(row, i + 1, names[i], master, NKTFormat("%d", totals[i]));
    }
    // Deleted once, after room was last used; both breaks of the outer loop lead here, and
    // deleting null does nothing.
    delete work;
}

// The user data is compared as an address and not dereferenced, so a row that matches no entry of
// refs_ gives null.
LevelManage* GameRecord::roomFileOf(const hostkit::Node* row) const {
    cIndexManger* records = index();
    if (row == nullptr || records == nullptr)
        return nullptr;
    for (const auto& ref : refs_) {
        if (ref.get() != row->userData())
            continue;
        RoomList* list = records->getRoomList(ref->mode);
        return list ? list->getRoom(ref->key) : nullptr;
    }
    return nullptr;
}

void GameRecord::onPush(hostkit::Ref* sender) {
    auto* row = dynamic_cast<hostkit::Widget*>(sender);
    // The row goes with the root; the round list still reads its key and its room.
    hostkit::RefPtr<hostkit::Widget> keep(row);
    lastRoundNum_ = 0;
    dropRoot();
    if (row != nullptr)
        loadSecondUI(row);
}

bool GameRecord::loadSecondUI(hostkit::Widget* row) {
    lastRoundNum_ = 0;
    roundList_ = loadList(kRoundLayout, false);
    if (roundList_ == nullptr)
        return false;
    refreshSecondUI(row);
    return true;
}

void GameRecord::refreshSecondUI(hostkit::Widget* row) {
    cIndexManger* records = index();
    if (roundList_ == nullptr || row == nullptr || root_ == nullptr)
        return;
    LevelManage* room = roomFileOf(row);
    // The heading comes from the row's name, so it is set even when the room file is gone and no
    // rounds follow.
    WidgetText::set(childOf(childOf(root_->childByName("base"), "fanghao"), "shuzi"),
                    roomNumberOf(row->name()));
    if (room == nullptr || records == nullptr)
        return;
    int n = 1;
    for (;;) {
        std::string line = records->getDate(n, room);
        if (line.empty())
            break;
        // Each jumpString call takes the next piece off line, so the calls must follow the field
        // order. "2 A A 5 B -5" shows round 2 with A at 5 and B at -5.
        const std::string roundText = jumpString(line, ' ');
        if (!takeRound(roundText))
            continue;
        hostkit::Widget* item = roundList_->pushDefaultItem();
        if (item == nullptr)
            break;
        hideSlots(item);
        WidgetText::set(childOf(item->childByName("jushu"), "shuzi"), roundText);
        const std::string master = jumpString(line, ' ');
        // The mode is not consulted here: the first missing name ends the players, after four at
        // the latest.
        for (int i = 0; i < kMaxPlayers; ++i) {
            const std::string name = jumpString(line, ' ');
            if (name.empty() || name == " ")
                break;
            const std::string score = jumpString(line, ' ');
            showPlayer(item, i + 1, name, master, score);
        }
    }
}

// The round view must go before loadUI points root_ at the new one, or it would stay attached with
// no pointer left to remove it by.
void GameRecord::onPop(hostkit::Ref*) {
    lastRoundNum_ = 0;
    CommonAudio::playFirstClickEffect();
    dropRoot();
    loadUI();
}

// Removal comes last because it may release the screen; no member is touched afterwards.
void GameRecord::onClose(hostkit::Ref*) {
    lastRoundNum_ = 0;
    CommonAudio::playFirstClickEffect();
    removeFromParent();
}

// Just neighbours are compared: 1, 1, 2 passes twice, 1, 2, 1 three times. As 0 is the reset
// value, a number that reads as 0 is refused right after a reset.
bool GameRecord::takeRound(const std::string& roundText) {
    const int n = saturatedInt(roundText, 0);
    if (n == lastRoundNum_)
        return false;
    lastRoundNum_ = n;
    return true;
}

// Field indexes count the kept pieces: "1  A 5", with two spaces, gives 1, A, 5. An empty text
// gives no fields.
std::vector<std::string> GameRecord::parseData(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Adds to the rows already listed, in rising game number. An entry needs a head line of five
// fields and at least one round line, or it is passed over.
void GameRecord::loadData() {
    GameRecordData* store = Singleton<GameRecordData>::mSingleton;
    if (roomList_ == nullptr || store == nullptr)
        return;
    for (const auto& [game, lines] : store->getRecords()) {
        if (lines.size() < 2 || lines[0].size() < 5)
            continue;
        const std::vector<std::string>& head = lines[0];
        // Ids 7, 7, 8 give two rows, 7, 8, 7 three. The id is a member, so the comparison carries
        // over to the next call.
        if (head[3] == lastGameId_)
            continue;
        lastGameId_ = head[3];
        hostkit::Widget* row = roomList_->pushDefaultItem();
        if (row == nullptr)
            break;
        row->setTag(game);
        hostkit::Node* number = row->childByName("fangjianhao");
        WidgetText::set(childOf(number, "shuzi"), head[1]);
        WidgetText::set(childOf(number, "shijian"), head[2]);
        hideSlots(row);
        const int count = playerCount(head[0]);
        const std::string& master = head[4];
        int totals[kMaxPlayers] = {0, 0, 0, 0};
        for (size_t l = 1; l < lines.size(); ++l) {
            const std::vector<std::string>& fields = lines[l];
            if (fields.empty() || !takeRound(fields[0]))
                continue;
            for (int i = 0; i < count && static_cast<size_t>(2 * i + 3) < fields.size(); ++i)
                totals[i] = addScore(totals[i], fields[2 * i + 3]);
        }
        // Names come from the first round line alone, while the totals cover all counted rounds.
        const std::vector<std::string>& first = lines[1];
        for (int i = 0; i < count && static_cast<size_t>(2 * i + 2) < first.size(); ++i)
            showPlayer(row, i + 1, first[2 * i + 2], master, NKTFormat("%d", totals[i]));
        lastRoundNum_ = 0;
    }
}

// Drops the current view itself, unlike loadSecondUI. True means the layout loaded, not that the
// game was found.
bool GameRecord::loadUI2(int game) {
    lastRoundNum_ = 0;
    dropRoot();
    roundList_ = loadList(kRoundLayout, false);
    if (roundList_ == nullptr)
        return false;
    loadData2(game);
    return true;
}

void GameRecord::loadData2(int game) {
    GameRecordData* store = Singleton<GameRecordData>::mSingleton;
    if (roundList_ == nullptr || root_ == nullptr || store == nullptr)
        return;
    const auto& records = store->getRecords();
    const auto found = records.find(game);
    if (found == records.end())
        return; // an unknown game shows an empty list
    const auto& lines = found->second;
    if (lines.size() < 2 || lines[0].size() < 5)
        return;
    WidgetText::set(childOf(childOf(root_->childByName("base"), "fanghao"), "shuzi"), lines[0][1]);
    const int count = playerCount(lines[0][0]);
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string>& fields = lines[l];
        if (fields.empty() || !takeRound(fields[0]))
            continue;
        hostkit::Widget* item = roundList_->pushDefaultItem();
        if (item == nullptr)
            break;
        hideSlots(item);
        WidgetText::set(childOf(item->childByName("jushu"), "shuzi"), fields[0]);
        // Taken from the round's own line, not from the head line's field 4 as in loadData.
        const std::string master = fields.size() > 1 ? fields[1] : "";
        // A slot needs both name and score: with count 3 and six fields, 2i+3 runs 3, 5, 7, so two
        // slots are filled.
        for (int i = 0; i < count && static_cast<size_t>(2 * i + 3) < fields.size(); ++i)
            showPlayer(item, i + 1, fields[2 * i + 2], master, fields[2 * i + 3]);
    }
}
