#include "playerdb/dataSql.h"

dataSql::dataSql() = default;

dataSql::~dataSql() = default;

int dataSql::insert(sLevelManage* tables) {
    // The same tables again would be freed and then read.
    if (tables != tables_.get())
        tables_.reset(tables);
    if (Levels* user = getLevel("userdb", "userdb"))
        takeIdentity(user->getStrValue("name"), user->getStrValue("pid"), user->getStrValue("Id"));
    return 1;
}

Levels* dataSql::getLevel(const std::string& table, const std::string& group) const {
    if (!tables_)
        return nullptr;
    LevelManage* manager = tables_->getLevels(table);
    return manager ? manager->getLevels(group) : nullptr;
}
