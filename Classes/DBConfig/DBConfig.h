#pragma once
// The script tables: the scripts listed in "Script/DBConfigAuto.txt" (loaded at launch), those of
// "DBHttpUpConfigAuto.txt" (loaded at login), the text table and the message templates.
// Scripts handed out are borrowed: they belong to their table until its next load, so callers
// look them up at each use instead of keeping them.

#include "Basic/LevelManage.h"
#include "Basic/NKTMutex.h"
#include "Basic/sLevelManage.h"
#include "CConfig/Singleton.h"

#include <atomic>
#include <memory>
#include <string>

namespace hostkit {
class Node;
}

class DBConfig : public Singleton<DBConfig> {
public:
    DBConfig();
    ~DBConfig();
    DBConfig(const DBConfig&) = delete;
    DBConfig& operator=(const DBConfig&) = delete;

    // Launch load: true when every listed script loaded and the script "Message" exists.
    bool LoadAutoSpript(std::string path, bool writable = false);
    // Login load: the list and each script from the writable folder, else from the resources.
    bool LoadHttpUpAutoSpript(std::string path);
    // The script one list block names, or null. The caller owns it.
    LevelManage* setAutoSpript(Levels* block);
    LevelManage* setHttpUpAutoSpript(Levels* block);

    LevelManage* getAutoSpript(std::string name);
    LevelManage* getHttpUpAutoSpript(std::string name);
    LevelManage* getdatatoC(); // "cdataStructure": request templates
    LevelManage* getdatatoS(); // "dataStructure": table templates

    // The text under key in the text table's group section; "" when any of them is missing.
    std::string getText2(std::string key, std::string section);
    std::string getText(std::string key, std::string section);
    std::string getText(int key, std::string section);
    std::string getText2(int key, std::string section);

    void AutoClear();
    void HttpUpAutoClear();
    // Kept for callers that clear the configuration; the tables are cleared by their loads.
    void clear();

    // The node that message boxes and named dialogs are added under; each scene sets its own.
    void setDialogRoot(hostkit::Node* node) { dialogRoot_ = node; }
    hostkit::Node* getDialogRoot() const { return dialogRoot_; }
    // Written on the main thread, read by the background keep-alive thread.
    void setKeepAliveStop(bool stop) { keepAliveStop_.store(stop); }
    bool getKeepAliveStop() const { return keepAliveStop_.load(); }
    // The "fileName" of the last auto-list block the launch load handled.
    std::string getLastFileName() const { return lastFileName_; }

private:
    // A script read from the writable folder, else from the resources; null when both fail.
    static std::unique_ptr<LevelManage> loadWritableElseShipped(const std::string& name);

    [[maybe_unused]] LevelManage unused_;
    LevelManage* textTable_ = nullptr; // borrowed from the auto-script table
    hostkit::Node* dialogRoot_ = nullptr;
    [[maybe_unused]] NKTMutex unusedMutex_;
    std::unique_ptr<NKTMutex> lookupLock_;
    std::string lastFileName_;
    std::unique_ptr<LevelManage> autoMaster_;
    std::unique_ptr<sLevelManage> autoTable_;
    std::unique_ptr<LevelManage> updateMaster_;
    std::unique_ptr<sLevelManage> updateTable_;
    std::atomic<bool> keepAliveStop_{false};
};
