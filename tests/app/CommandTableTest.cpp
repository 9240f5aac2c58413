#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ops/AutoRun.h"

namespace kvw {
namespace {

// Every reader finds a command by its name, its operation or its desktop number: each must lead
// to one row.
TEST(CommandTable, NamesOperationsAndDesktopNumbersLeadToOneRowEach)
{
    std::set<std::string> names;
    std::set<int> desktop;
    for (const CommandRow& row : kCommands) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(FindCommand(row.name), &row);
        if (row.desktopCommand != 0) {
            EXPECT_TRUE(desktop.insert(row.desktopCommand).second) << row.name;
            EXPECT_EQ(DesktopCommand(row.desktopCommand), &row);
        }
        if (row.action == CommandAction::Operation) {
            EXPECT_EQ(&CommandOf(row.operation), &row);
        }
        EXPECT_NE(*row.help, '\0') << row.name;
    }
    EXPECT_EQ(FindCommand("format"), nullptr);
    EXPECT_EQ(DesktopCommand(0), nullptr) << "0 is no desktop command";
}

// The production record keeps the chip operations, compare and the auto run, and the auto run's
// every step is a chip operation of the table that needs a chip in the Writer.
TEST(CommandTable, TheRecordTakesTheChipOperationsCompareAndTheAutoRun)
{
    for (const CommandRow& row : kCommands) {
        EXPECT_EQ(row.recorded,
            row.action == CommandAction::Operation || row.action == CommandAction::Compare
                || row.action == CommandAction::Auto)
            << row.name;
        EXPECT_TRUE(!row.chipRun || row.recorded) << row.name << ": the yield counts rows of the record";
    }
    for (const AutoStep& step : kAutoSteps) {
        const CommandRow& row = CommandOf(step.operation);
        EXPECT_TRUE(row.needs & kNeedsChip) << row.name;
        EXPECT_FALSE(row.changesBuffer) << row.name;
    }
    EXPECT_EQ(&CommandDoing(CommandAction::Auto), FindCommand("auto"));
}

} // namespace
} // namespace kvw
