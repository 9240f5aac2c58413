#pragma once

#include <string_view>

#include "ops/OperationCommand.h"

namespace kvw {

// How the application runs a command.
enum class CommandAction { Connect, Operation, Compare, Auto, NewBuffer, SaveBuffer };

// What a command needs before it runs: the Writer on its port, the buffer image, a chip in the
// Writer's socket.
enum CommandNeeds : unsigned { kNeedsWriter = 1, kNeedsBuffer = 2, kNeedsChip = 4 };

inline constexpr unsigned kWriterBufferChip = kNeedsWriter | kNeedsBuffer | kNeedsChip;

// One command of the program: how the command line, the gang, the production record and the
// desktop know it. Adding a command is adding a row.
struct CommandRow {
    const char* name; // on the command line, in the production record and the gang's table
    CommandAction action;
    Operation operation; // the chip operation of CommandAction::Operation
    unsigned needs; // CommandNeeds
    bool changesBuffer; // a gang, whose Writers share one image, never runs it
    bool recorded; // each run leaves a row in the production record
    bool chipRun; // a chip made (programmed, or sent for the Writer's own runs): the report's yield counts it
    const char* commandFile; // the suffix of the chip's command file it loads; "" for none
    int desktopCommand; // the number of the desktop's menu item and tool button; 0 for none
    const char* argument; // the word that follows the name on the command line; "" for none
    const char* help;
};

inline constexpr CommandRow kCommands[] = {
    { "connect", CommandAction::Connect, {}, kNeedsWriter, false, false, false, "", 32809, "",
        "ask the Writer for its version and tell its firmware" },
    { "erase", CommandAction::Operation, Operation::Erase, kNeedsWriter | kNeedsChip, false, true, false, "_Erase.kcs",
        32778, "", "erase the chip" },
    { "blank", CommandAction::Operation, Operation::BlankCheck, kNeedsWriter | kNeedsChip, false, true, false,
        "_Blank.kcs", 32801, "", "check that the chip is blank" },
    { "program", CommandAction::Operation, Operation::Program, kWriterBufferChip, false, true, true, "_Program.kcs",
        32777, "", "program the buffer into the chip, stamping a serial number with --serial" },
    { "verify", CommandAction::Operation, Operation::Verify, kWriterBufferChip, false, true, false, "_Verify.kcs",
        32802, "", "compare the chip's sum with the buffer's" },
    { "security", CommandAction::Operation, Operation::Security, kNeedsWriter | kNeedsChip, false, true, false,
        "_Lock.kcs", 32798, "", "lock the chip against reading" },
    { "transfer", CommandAction::Operation, Operation::Transfer, kWriterBufferChip, false, true, true, "_Transfer.kcs",
        32805, "", "send the buffer and the auto-run set to the Writer for its own runs" },
    { "read", CommandAction::Operation, Operation::Read, kWriterBufferChip, true, true, false, "_ReadAll.kcs", 32784,
        "", "read the chip into the buffer" },
    { "compare", CommandAction::Compare, {}, kWriterBufferChip, false, true, false, "_ReadAll.kcs", 32814, "",
        "read the chip twice and list the bytes that differ from the buffer" },
    { "auto", CommandAction::Auto, {}, kWriterBufferChip, false, true, true, "", 32772, "",
        "run the auto-run set, stopping at the first failure, and count the run" },
    { "new", CommandAction::NewBuffer, {}, kNeedsBuffer, true, false, false, "", 0, "",
        "forget the loaded file and empty the buffer" },
    { "save", CommandAction::SaveBuffer, {}, kNeedsBuffer, true, false, false, "", 0, "file",
        "write the buffer's image to FILE" },
};

const CommandRow* FindCommand(std::string_view name);

// The desktop's number of the command named, for the menus' table of numbers; a name that is
// not a row does not compile.
consteval int DesktopNumber(std::string_view name)
{
    for (const CommandRow& row : kCommands)
        if (name == row.name)
            return row.desktopCommand;
    throw "no such command";
}
const CommandRow& CommandOf(Operation operation);
const CommandRow* DesktopCommand(int desktopCommand);
// The first row that runs action.
const CommandRow& CommandDoing(CommandAction action);

} // namespace kvw
