#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "files/BufferCommands.h"
#include "ops/OperationCommand.h"

namespace kvw::cli {

struct HeadlessCommand {
    std::string name; // connect, erase, blank, program, verify, security, transfer, read, compare, auto, new, save
    std::string argument; // the file of save
};

// The program without its windows: options applied in this order, then the commands in order.
struct HeadlessOptions {
    std::string folder;
    std::optional<int32_t> port;
    std::optional<std::string> chip;
    std::optional<OpenRequest> open;
    std::optional<int32_t> config;
    std::optional<int32_t> autoSet;
    bool autoCompare = false; // with autoSet: compare follows verify
    std::vector<HeadlessCommand> commands;
};

// The options, or the reason the arguments are wrong.
std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(
    const std::vector<std::string>& args, const std::string& defaultFolder);

bool TalksToWriter(const HeadlessCommand& command);

// The chip operation a command name stands for, if it is one.
std::optional<Operation> OperationNamed(const std::string& name);

} // namespace kvw::cli
