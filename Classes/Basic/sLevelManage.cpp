#include "Basic/sLevelManage.h"

#include "Basic/EncryptKeys.h"
#include "Basic/RecordCut.h"

sLevelManage::sLevelManage()
    : managerSeed_(keys::kManagerPair.seed), managerKey_(keys::kManagerPair.key) {}

sLevelManage::~sLevelManage() = default;

int sLevelManage::insert(const std::string& name, LevelManage* manager) {
    if (manager == nullptr) {
        return 0;
    }
    std::unique_ptr<LevelManage> owned(manager);
    // When the name is taken, owned still holds the manager and would delete it on return, hence
    // the release below.
    if (!managers_.tryEmplace(name, owned)) {
        // The caller keeps it.
        (void)owned.release();
        return 0;
    }
    return 1;
}

int sLevelManage::insertCopy(const std::string& name, LevelManage* source) {
    if (source == nullptr || managers_.count(name) != 0) {
        return 0;
    }
    // The copy is built apart and added only once each group has been copied, so a failure leaves
    // the set as it was and frees the partial copy.
    auto copy = std::make_unique<LevelManage>();
    for (const auto& group : source->groups()) {
        if (!copy->insertCopy(group.first, group.second.get())) {
            return 0;
        }
    }
    return managers_.tryEmplace(name, copy) ? 1 : 0;
}

LevelManage* sLevelManage::getLevels(const std::string& name) const {
    return managers_.get(name);
}

int sLevelManage::delLevels(const std::string& name) {
    return managers_.erase(name) != 0 ? 1 : 0;
}

void sLevelManage::clear() {
    managers_.clear();
}

char* sLevelManage::getBuffer(int& length, int headerRoom) const {
    if (managers_.empty()) {
        return nullptr;
    }
    std::string text;
    for (const auto& manager : managers_) {
        int partLength = 0;
        // A manager without groups has no text; written as "[^m=^]" it would read back as a
        // manager with one empty group, so it is left out.
        char* part = manager.second->getBuffer(partLength, 0, BUFFER_TEXT);
        if (part == nullptr) {
            continue;
        }
        text += "[^";
        text += manager.first;
        text += '=';
        text += part;
        text += "^]";
        delete[] part;
    }
    // The parts are made with no header room; only the joined buffer receives it.
    return recordcut::makeBuffer(text, headerRoom, length);
}

bool sLevelManage::setBuffer(const char* text, bool clearFirst) {
    if (text == nullptr) {
        return false;
    }
    // The old managers go before anything is parsed, so they are lost even if the text then fails.
    if (clearFirst) {
        clear();
    }
    recordcut::Cursor rest(text);
    for (;;) {
        const std::string_view part = recordcut::bracketPart(rest.rest(), "[^", "^]");
        recordcut::Cursor inside(part);
        const std::string name(inside.cut('='));
        const std::string body(inside.rest());
        auto manager = std::make_unique<LevelManage>();
        manager->setObfuscate(obfuscate_ != 0);
        // A body that cannot be read or a name already present ends the reading. Managers from
        // earlier parts stay, so the set may be partly filled after false.
        if (!manager->setBuffer(body.c_str(), true, BUFFER_TEXT) ||
            !managers_.tryEmplace(name, manager)) {
            return false;
        }
        // The 4 covers the two bracket pairs, which part leaves out: for "[^a=x^]" part is "a=x",
        // and 3 + 4 drops all 7 characters.
        rest.drop(part.size() + 4);
        if (rest.empty()) {
            return true;
        }
    }
}
