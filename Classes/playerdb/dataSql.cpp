/*
 * Owns the login tables and replaces them whole or one at a time, while getLevel lends out groups
 * that the next insert may free.
 */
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

LevelManage* dataSql::insert(const std::string& name, LevelManage* table) {
    if (table == nullptr)
        return nullptr;
    if (!tables_)
        tables_ = std::make_unique<sLevelManage>();
    // Storing the same table again has to stop here, or delLevels would free the table that is
    // about to be inserted.
    if (tables_->getLevels(name) == table)
        return table;
    tables_->delLevels(name);
    tables_->insert(name, table);
    return table;
}

Levels* dataSql::getLevel(const std::string& table, const std::string& group) const {
    if (!tables_)
        return nullptr;
    LevelManage* manager = tables_->getLevels(table);
    return manager ? manager->getLevels(group) : nullptr;
}
