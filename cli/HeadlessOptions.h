#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/PortSpec.h"
#include "files/BufferCommands.h"
#include "ops/OperationCommand.h"

namespace kvw::cli {

struct HeadlessCommand {
    std::string name; // connect, erase, blank, program, verify, security, transfer, read, compare, auto, new, save
    std::string argument; // the file of save
};

// The program without its windows: options applied in this order, then the commands in order.
struct HeadlessOptions {
    std::optional<std::string> folder;
    std::optional<PortSpec> port;
    std::optional<std::string> chip;
    std::optional<OpenRequest> open;
    std::optional<int32_t> config;
    std::optional<int32_t> autoSet;
    bool autoCompare = false; // with autoSet: compare follows verify
    bool quiet = false; // -q: the log lines, no advice, no progress
    bool verbose = false; // -v: each burst on the line summarised on stderr
    bool dryRun = false; // --dry-run: check everything, open no port, send nothing, change nothing
    std::string tracePath; // --trace: every byte on the line, timestamped
    std::vector<HeadlessCommand> commands;
};

// The options, or the reason the arguments are wrong.
std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(const std::vector<std::string>& args);

bool TalksToWriter(const HeadlessCommand& command);

// The chip operation a command name stands for, if it is one.
std::optional<Operation> OperationNamed(const std::string& name);

} // namespace kvw::cli
