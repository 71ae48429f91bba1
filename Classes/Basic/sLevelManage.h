#pragma once
// Named record managers: one packet body of type 1, and the script tables.

#include "Basic/LevelManage.h"

#include <memory>
#include <string>

class sLevelManage : public def {
public:
    using ManagerMap = RecordMap<std::unique_ptr<LevelManage>>;

    sLevelManage();
    ~sLevelManage() override;
    sLevelManage(const sLevelManage&) = delete;
    sLevelManage& operator=(const sLevelManage&) = delete;

    // 1 after taking ownership; 0 when the name is present or the manager is null.
    int insert(const std::string& name, LevelManage* manager);
    // 0 when the name is present, the source is null or a group fails to copy; else 1.
    int insertCopy(const std::string& name, LevelManage* source);
    LevelManage* getLevels(const std::string& name) const;
    // Frees the manager of that name; 0 when there is none.
    int delLevels(const std::string& name);
    void clear();

    // Null when there is no manager. Managers without groups are left out.
    char* getBuffer(int& length, int headerRoom) const;
    bool setBuffer(const char* text, bool clearFirst);

    void setObfuscate(bool on) { obfuscate_ = on ? 1 : 0; }
    bool getObfuscate() const { return obfuscate_ != 0; }
    const ManagerMap& managers() const { return managers_; }

private:
    ManagerMap managers_;
    [[maybe_unused]] NKTToolsEncrypt scrambler_;
    [[maybe_unused]] uint8_t notOwner_ = 0;
    [[maybe_unused]] int managerSeed_;
    [[maybe_unused]] int managerKey_;
    uint8_t obfuscate_ = 0;
};
