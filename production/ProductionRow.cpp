#include "production/ProductionRow.h"

#include "app/CommandTable.h"

namespace kvw::production {

std::string ProductionRow::Command() const
{
    // An operation's row names its one operation; compare and auto are rows of their own kind.
    if (kind == "operation")
        return operations.empty() ? "" : operations.front().name;
    return kind;
}

bool ProductionRow::IsChipRun() const
{
    const CommandRow* command = FindCommand(Command());
    return command != nullptr && command->chipRun;
}

} // namespace kvw::production
