/*
 * Finds rows of kCommands by name, operation, action or desktop number, all through one linear
 * search. The results point into that constant table, so they stay valid throughout the run and
 * can be compared by address.
 */
#include "app/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace kvw {

namespace {

template <typename Match> const CommandRow* FindRow(Match match)
{
    auto row = std::find_if(std::begin(kCommands), std::end(kCommands), match);
    return row == std::end(kCommands) ? nullptr : &*row;
}

} // namespace

const CommandRow* FindCommand(std::string_view name)
{
    return FindRow([name](const CommandRow& row) { return row.name == name; });
}

const CommandRow& CommandOf(Operation operation)
{
    // The action is tested too, because rows such as connect carry a value-initialized operation.
    return *FindRow([operation](const CommandRow& row) {
        return row.action == CommandAction::Operation && row.operation == operation;
    });
}

const CommandRow& CommandDoing(CommandAction action)
{
    return *FindRow([action](const CommandRow& row) { return row.action == action; });
}

const CommandRow* DesktopCommand(int desktopCommand)
{
    // 0 marks rows without a menu item, so it must match none of them.
    return FindRow([desktopCommand](
                       const CommandRow& row) { return desktopCommand != 0 && row.desktopCommand == desktopCommand; });
}

} // namespace kvw
