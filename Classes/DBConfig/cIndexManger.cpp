/*
 * Keeps a player's records in two structures that belong together: index_, a script with one group
 * of numbered slots per mode, and modes_, the room files by mode and record key. A slot's
 * "roomNum" value is the key that joins them. SaveIndex adds to both and writes them out,
 * LoadIndex rebuilds them from disk, and getRoomData walks a copy of the index while taking the
 * room files from modes_. LoadIndex replaces the loaded objects, so a pointer borrowed before a
 * successful call must not be used after it.
 */
#include "DBConfig/cIndexManger.h"

#include "Basic/tool.h"
#include "hostkit/files/Files.h"

#include <climits>
#include <ctime>
#include <set>
#include <vector>

namespace {

const char* const kSlotKeys[] = {"File", "roomNum", "GameMaster", "time"};

std::string slotKey(const char* kind, int n) {
    return kind + std::to_string(n);
}

// The slot numbers a mode group actually holds: keys of the four slot forms followed by a plain
// decimal number from 1 up. Walking these, not 1, 2, 3 ..., ends on any group.
std::set<int> slotsOf(const Levels& group) {
    // A set, because one slot shows up under up to four keys: "File2", "roomNum2" and "time2"
    // together give a single 2, and the numbers come out ascending.
    std::set<int> slots;
    const Levels::EntryMap* entries = group.entries();
    if (entries == nullptr)
        return slots;
    for (const auto& entry : *entries) {
        const std::string& key = entry.first;
        for (const char* kind : kSlotKeys) {
            size_t len = std::char_traits<char>::length(kind);
            // Refusing a leading 0 leaves one spelling per number: "time07" is passed over, since
            // slotKey would later look for "time7".
            if (key.size() <= len || key.compare(0, len, kind) != 0 || key[len] == '0')
                continue;
            long long n = 0;
            size_t i = len;
            for (; i < key.size() && key[i] >= '0' && key[i] <= '9' && n <= INT_MAX; ++i)
                n = n * 10 + (key[i] - '0');
            if (i == key.size() && n >= 1 && n <= INT_MAX)
                slots.insert(static_cast<int>(n));
        }
    }
    return slots;
}

bool has(const Levels& group, const std::string& key) {
    return group.entries() != nullptr && group.entries()->count(key) != 0;
}

// Sets the value whether or not the key exists: insert answers 0 for a key already there, and the
// value is then changed in place.
void setValue(Levels& group, const std::string& key, const std::string& value) {
    if (group.insert(key, value) == 0)
        group.changeStrValue(key, value);
}

// The slot whose record key is key; 0 when none.
int slotOfKey(const Levels& group, const std::string& key) {
    for (int n : slotsOf(group)) {
        if (group.getStrValue(slotKey("roomNum", n)) == key)
            return n;
    }
    return 0;
}

// A slot counts as free while its "File" value is empty, so gaps are filled first: with slots 1
// and 3 in use the answer is 2.
int firstFreeSlot(const Levels& group) {
    int n = 1;
    while (n < INT_MAX && !group.getStrValue(slotKey("File", n)).empty())
        ++n;
    return n;
}

int now() {
    // "time" slots are 32-bit decimal texts: this runs out in 2038.
    long long t = static_cast<long long>(std::time(nullptr));
    return t > INT_MAX ? INT_MAX : static_cast<int>(t);
}

std::string roomFileName(const std::string& userId, const std::string& mode,
                         const std::string& key) {
    return userId + "." + mode + "-" + key + ".db";
}

} // namespace

RoomList* cIndexManger::getRoomList(const std::string& mode) const {
    if (!modes_)
        return nullptr;
    auto it = modes_->find(mode);
    return it == modes_->end() ? nullptr : it->second.get();
}

bool cIndexManger::SaveIndex(std::string userId, std::string mode, std::string room,
                             bool continueRecord, std::string master, int round, std::string data,
                             std::string indexSuffix) {
    // Both names are checked before anything is created, so a refused call leaves the index and
    // the lists as they were.
    const std::string indexName = userId + "." + indexSuffix;
    if (!tool::isSafeFileName(indexName) || !tool::isSafeFileName(roomFileName(userId, mode, room)))
        return false;

    if (!index_)
        index_ = std::make_unique<LevelManage>();
    bool isNew = round == 1 && !continueRecord;
    Levels* group = index_->getLevels(mode);
    if (group == nullptr) {
        group = new Levels;
        index_->insert(mode, group);
    }
    if (!modes_)
        modes_ = std::make_unique<ModeMap>();
    // The subscript adds an empty entry for an unknown mode. A mode without a list has no record
    // to continue, so the call then starts a new one whatever continueRecord says.
    std::unique_ptr<RoomList>& list = (*modes_)[mode];
    if (!list) {
        list = std::make_unique<RoomList>();
        isNew = true;
    }

    std::string key;
    if (isNew) {
        // Above every number in memory and in the index, and never the name of a file on disk:
        // after a damaged load the two can disagree, and no record may overwrite another.
        int highest = 0;
        // The highest number is taken over the whole mode, not just this room: with 3 in memory
        // and 5 in the index the search starts at 6, and goes on to 7 if the file for 6 exists.
        list->getRoomNum(highest);
        for (int n : slotsOf(*group))
            highest =
                std::max(highest, RoomList::sequenceOf(group->getStrValue(slotKey("roomNum", n))));
        hostkit::Files& files = hostkit::Files::get();
        long long seq = static_cast<long long>(highest) + 1;
        while (seq <= INT_MAX &&
               files.exists(files.writablePath() +
                            roomFileName(userId, mode, room + "#" + std::to_string(seq))))
            ++seq;
        if (seq > INT_MAX)
            return false;
        key = room + "#" + std::to_string(seq);
    } else {
        int k = 0;
        // Only the key is wanted here; k just receives the number. A room without a record in
        // memory cannot be continued.
        key = list->getRoomNum(room, k);
        if (key.empty())
            return false;
    }

    list->insertData(key, round, data);
    int slot = slotOfKey(*group, key);
    std::string fileName = roomFileName(userId, mode, key);
    // A record that is already listed keeps the file name in its slot, so the index goes on
    // pointing at the file being written.
    if (slot != 0) {
        std::string listed = group->getStrValue(slotKey("File", slot));
        if (!listed.empty() && tool::isSafeFileName(listed))
            fileName = listed;
    }
    // The room file is written before its slot is touched, so a failed write adds no slot for it.
    // The line stays in memory and goes out with the record's next successful save.
    LevelManage* roomFile = list->getRoom(key);
    if (roomFile == nullptr || !roomFile->SaveToFile(fileName, true))
        return false;

    master = RoomList::plainLine(master);
    if (isNew || slot == 0) {
        // A continued record without a slot (its index was lost) gets one, so it is listed.
        slot = firstFreeSlot(*group);
        setValue(*group, slotKey("File", slot), fileName);
        setValue(*group, slotKey("roomNum", slot), key);
        setValue(*group, slotKey("GameMaster", slot), master);
        setValue(*group, slotKey("time", slot), std::to_string(now()));
    } else {
        // Only the master is refreshed. "time" keeps the moment the slot was made, so the
        // newest-first walk orders records by that and not by their last round.
        setValue(*group, slotKey("GameMaster", slot), master);
    }
    return index_->SaveToFile(indexName, true);
}

int cIndexManger::LoadIndex(std::string userId, std::string indexSuffix, bool writable) {
    index_ = std::make_unique<LevelManage>();
    const std::string name = userId + "." + indexSuffix;
    if (!tool::isSafeFileName(name) || !index_->loadScript2(name, writable)) {
        // Nothing half-read stays behind.
        index_ = std::make_unique<LevelManage>();
        return 0;
    }

    modes_ = std::make_unique<ModeMap>();
    bool allRead = true;
    for (const auto& [mode, group] : index_->groups()) {
        auto list = std::make_unique<RoomList>();
        // One unreadable room file does not hide the others.
        for (int n : slotsOf(*group)) {
            // A slot without a file name is skipped and does not count as a failed read.
            std::string file = group->getStrValue(slotKey("File", n));
            if (file.empty())
                continue;
            if (!tool::isSafeFileName(file) ||
                !list->LoadIndex(group->getStrValue(slotKey("roomNum", n)), file, true))
                allRead = false;
        }
        (*modes_)[mode] = std::move(list);
    }
    return allRead ? 1 : -1;
}

LevelManage* cIndexManger::getRoomData(LevelManage** work, std::string& mode, std::string& roomKey,
                                       std::string& master, int& time) {
    if (work == nullptr || !index_ || index_->groups().empty())
        return nullptr;
    // The first call makes the working copy. Later calls take slots out of that copy only, so the
    // walk leaves the real index whole.
    if (*work == nullptr) {
        // Groups without entries cannot be copied and hold no records: leave them out.
        auto copy = std::make_unique<LevelManage>();
        for (const auto& [name, group] : index_->groups()) {
            if (group->entries() != nullptr && !group->entries()->empty())
                copy->insertCopy(name, group.get());
        }
        *work = copy.release();
    } else {
        // The names are collected first because deleting a group while looping over the groups
        // would break the loop.
        std::vector<std::string> spent;
        for (const auto& [name, group] : (*work)->groups()) {
            if (group->entries() == nullptr || group->entries()->empty())
                spent.push_back(name);
        }
        for (const std::string& name : spent)
            (*work)->delLevels(name);
    }

    for (;;) {
        std::string newestMode;
        int newestSlot = 0;
        int newestTime = 0;
        for (const auto& [name, group] : (*work)->groups()) {
            for (int n : slotsOf(*group)) {
                if (!has(*group, slotKey("time", n)) ||
                    group->getStrValue(slotKey("GameMaster", n)) == "NULL")
                    continue;
                int t = group->getIntValue(slotKey("time", n));
                // Only a time above 0 can win, and of two equal times the first one met is kept.
                if (t > newestTime) {
                    newestTime = t;
                    newestMode = name;
                    newestSlot = n;
                }
            }
        }
        if (newestSlot == 0)
            return nullptr;

        Levels* group = (*work)->getLevels(newestMode);
        std::string key = group->getStrValue(slotKey("roomNum", newestSlot));
        std::string owner = group->getStrValue(slotKey("GameMaster", newestSlot));
        // The slot leaves the copy before its room file is looked up, so a record that is passed
        // over cannot be picked again and the loop comes to an end.
        for (const char* kind : kSlotKeys)
            group->delnode(slotKey(kind, newestSlot));

        RoomList* list = getRoomList(newestMode);
        LevelManage* roomFile = list ? list->getRoom(key) : nullptr;
        // A record whose room file is not in memory is passed over: the walk's callers stop at
        // the first null, and one bad file must not hide every older record.
        if (roomFile == nullptr)
            continue;
        mode = newestMode;
        roomKey = key;
        master = owner;
        time = newestTime;
        return roomFile;
    }
}

// Lets a caller read a record line by line: starting with round 1 it calls again with the same
// variable until "" comes back.
std::string cIndexManger::getDate(int& round, LevelManage* roomFile) {
    if (roomFile == nullptr)
        return "";
    Levels* group = roomFile->getLevels(std::to_string(round));
    if (group == nullptr)
        return "";
    std::string line = group->getStrValue("Data");
    if (!line.empty())
        ++round;
    return line;
}
