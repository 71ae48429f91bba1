#pragma once
// Named groups of records: one packet body of type 2, or one script file in memory.

#include "Basic/Levels.h"
#include "Basic/NKTToolsEncrypt.h"
#include "hostkit/base/Data.h"

#include <memory>
#include <string>

class LevelManage : public def {
public:
    using GroupMap = RecordMap<std::unique_ptr<Levels>>;

    LevelManage();
    ~LevelManage() override;
    LevelManage(const LevelManage&) = delete;
    LevelManage& operator=(const LevelManage&) = delete;

    // 1 after taking ownership; 0 when the name is present or the record is null (the caller
    // keeps it then).
    int insert(const std::string& name, Levels* record);
    // Inserts a copy of source that carries this manager's obfuscate flag; false when the name
    // is present, the source is null or its copy fails. The source stays with the caller.
    bool insertCopy(const std::string& name, Levels* source);
    // Borrowed; valid until the group is removed. Null when absent.
    Levels* getLevels(const std::string& name) const;
    int delLevels(const std::string& name);
    // Copies every group into target (after destroying the target's groups with clearTarget).
    // False for a null target or this manager itself, and at the first group that has no map or
    // whose name the target holds; the groups copied before stay.
    bool copyLevel(LevelManage* target, bool clearTarget);
    void clear();

    // Record text writer: null when there is no group. Type 1 is the record text, every other
    // type the JSON text (null when that fails).
    char* getBuffer(int& length, int headerRoom, BUFFERTYPE type) const;
    // Type 1 reads the record text; type 2 the JSON text (scrambled with the file key).
    bool setBuffer(const char* text, bool clearFirst, BUFFERTYPE type);
    bool ToJson(std::string& out) const;
    bool ToLevel(hostkit::Data bytes);

    // Script files: parse a scrambled file image; load a file by name; save one.
    bool analysis(hostkit::Data bytes);
    bool loadScript(std::string& name, bool writable);
    bool loadScript2(std::string name, bool writable);
    // Whole or not at all into the writable folder; false for an unsafe name or a failed write
    // (the old file then stays).
    bool SaveToFile(std::string name, bool scramble) const;
    // The clear text SaveToFile writes.
    std::string scriptText() const;

    void setObfuscate(bool on) { obfuscate_ = on ? 1 : 0; }
    bool getObfuscate() const { return obfuscate_ != 0; }
    const GroupMap& groups() const { return groups_; }

private:
    bool readText(const char* text);

    GroupMap groups_;
    [[maybe_unused]] NKTToolsEncrypt scrambler_;
    [[maybe_unused]] uint8_t notOwner_ = 0;
    [[maybe_unused]] int managerSeed_;
    [[maybe_unused]] int managerKey_;
    uint8_t obfuscate_ = 0;
};
