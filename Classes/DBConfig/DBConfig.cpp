/*
 * Loads configuration scripts into two separate tables, one for the general scripts and one for
 * the updatable ones, and answers lookups by name. For each table a master list is read first; its
 * blocks name the files, and each file becomes one entry under its block's name. Text lookups go
 * through the "Message" entry of the first table. Reloading a table first drops the old one, so
 * script pointers handed out earlier become invalid. One lock guards the tables, while most file
 * loading happens outside it.
 */
#include "DBConfig/DBConfig.h"

#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "hostkit/base/Log.h"

#include <mutex>
#include <utility>

DBConfig::DBConfig() : Singleton<DBConfig>(this), lookupLock_(std::make_unique<NKTMutex>()) {}

// The two clearing calls take lookupLock_, so they must run here, while that member still exists.
DBConfig::~DBConfig() {
    clear();
    AutoClear();
    HttpUpAutoClear();
}

// Replaces the whole table. The first block that fails ends the load with false; entries made
// before it stay available, but the text table is still unset, so texts read as empty.
bool DBConfig::LoadAutoSpript(std::string path, bool writable) {
    AutoClear();
    autoMaster_ = std::make_unique<LevelManage>();
    if (!autoMaster_->loadScript(path, writable))
        return false;

    {
        std::lock_guard<NKTMutex> lock(*lookupLock_);
        autoTable_ = std::make_unique<sLevelManage>();
    }
    for (const auto& [name, block] : autoMaster_->groups()) {
        // The file is read before the lock is taken, so lookups wait only for the insert. During a
        // load they can find a table that is partly filled.
        LevelManage* script = setAutoSpript(block.get());
        if (script == nullptr)
            return false;
        std::lock_guard<NKTMutex> lock(*lookupLock_);
        if (autoTable_->insert(name, script) == 0)
            delete script; // the list's block names are unique, so this cannot happen
    }

    {
        std::lock_guard<NKTMutex> lock(*lookupLock_);
        // Set last, once all scripts are in. A list without a "Message" block makes the load fail,
        // because no text could be found.
        textTable_ = autoTable_->getLevels("Message");
    }
    if (textTable_ == nullptr) {
        hostkit::messageBox(NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__), "");
        return false;
    }
    return true;
}

// Builds one script from a list block. "fileName" and "SD" are required, "On" is optional. The
// caller owns the result, and null makes the whole load fail.
LevelManage* DBConfig::setAutoSpript(Levels* block) {
    if (block == nullptr)
        return nullptr;
    std::string fileName = block->getStrValue("fileName");
    std::string sd = block->getStrValue("SD");
    std::string on = block->getStrValue("On");
    // Recorded before the checks, so it also names the file of a block that then fails.
    lastFileName_ = fileName;
    if (fileName.empty() || sd.empty())
        return nullptr;
    auto script = std::make_unique<LevelManage>();
    // Just the exact text "false" switches this off, and the same goes for "SD" below. An empty
    // "On", "0" or "False" all count as on.
    script->setObfuscate(on != "false");
    if (!script->loadScript(fileName, sd != "false"))
        return nullptr;
    return script.release();
}

// Works like LoadAutoSpript, but the list and its files are each looked for in the writable folder
// first and then among the shipped files, and no particular entry is required.
bool DBConfig::LoadHttpUpAutoSpript(std::string path) {
    HttpUpAutoClear();
    updateMaster_ = loadWritableElseShipped(path);
    if (updateMaster_ == nullptr)
        return false;

    {
        std::lock_guard<NKTMutex> lock(*lookupLock_);
        updateTable_ = std::make_unique<sLevelManage>();
    }
    for (const auto& [name, block] : updateMaster_->groups()) {
        LevelManage* script = setHttpUpAutoSpript(block.get());
        if (script == nullptr)
            return false;
        std::lock_guard<NKTMutex> lock(*lookupLock_);
        // Zero means the name was already taken. The table did not accept the script, so it is
        // still owned here and must be deleted.
        if (updateTable_->insert(name, script) == 0)
            delete script;
    }
    return true;
}

// An empty or refused name gives null, which ends the whole load instead of skipping that one
// block.
LevelManage* DBConfig::setHttpUpAutoSpript(Levels* block) {
    if (block == nullptr)
        return nullptr;
    std::string fileName = block->getStrValue("fileName");
    if (fileName.empty())
        return nullptr;
    // The update server can replace the list: its names must stay below the folders searched.
    if (!tool::isSafeRelativePath(fileName)) {
        hostkit::log("DBConfig: refused the listed file name %s", fileName.c_str());
        return nullptr;
    }
    return loadWritableElseShipped(fileName).release();
}

// The caller owns the result; null means that neither copy could be loaded.
std::unique_ptr<LevelManage> DBConfig::loadWritableElseShipped(const std::string& name) {
    auto script = std::make_unique<LevelManage>();
    if (script->loadScript2(name, true))
        return script;
    // A download that broke half-way leaves its blocks behind: the shipped copy gets a fresh
    // manager, or its first block would clash with them.
    script = std::make_unique<LevelManage>();
    if (script->loadScript2(name, false))
        return script;
    return nullptr;
}

// The lock covers the lookup, not the later use of the script. The table keeps ownership, so the
// pointer is good until AutoClear or the next load.
LevelManage* DBConfig::getAutoSpript(std::string name) {
    std::lock_guard<NKTMutex> lock(*lookupLock_);
    return autoTable_ ? autoTable_->getLevels(name) : nullptr;
}

LevelManage* DBConfig::getHttpUpAutoSpript(std::string name) {
    std::lock_guard<NKTMutex> lock(*lookupLock_);
    return updateTable_ ? updateTable_->getLevels(name) : nullptr;
}

LevelManage* DBConfig::getdatatoC() {
    return getAutoSpript("cdataStructure");
}

LevelManage* DBConfig::getdatatoS() {
    return getAutoSpript("dataStructure");
}

// The other text getters end up here, so this is the one place that locks for them. The text is
// returned by value and stays valid after a reload. A missing table or section gives an empty
// text.
std::string DBConfig::getText2(std::string key, std::string section) {
    std::lock_guard<NKTMutex> lock(*lookupLock_);
    if (textTable_ == nullptr)
        return "";
    Levels* group = textTable_->getLevels(section);
    return group ? group->getStrValue(key) : "";
}

std::string DBConfig::getText(std::string key, std::string section) {
    return getText2(std::move(key), std::move(section));
}

// A number is looked up as its decimal text, so 15 finds the key "15" and not "NO_15".
std::string DBConfig::getText(int key, std::string section) {
    return getText2(std::to_string(key), std::move(section));
}

std::string DBConfig::getText2(int key, std::string section) {
    return getText2(std::to_string(key), std::move(section));
}

// Pointer and tables go under one lock, so a lookup sees either the old table or none. Calling it
// with nothing loaded does no harm, which the first load relies on.
void DBConfig::AutoClear() {
    std::lock_guard<NKTMutex> lock(*lookupLock_);
    // The text table lives in the auto-script table: it goes with it.
    textTable_ = nullptr;
    autoTable_.reset();
    autoMaster_.reset();
}

void DBConfig::HttpUpAutoClear() {
    std::lock_guard<NKTMutex> lock(*lookupLock_);
    updateTable_.reset();
    updateMaster_.reset();
}

void DBConfig::clear() {}
