#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandTable.h"
#include "files/BufferCommands.h"
#include "gang/PortChoice.h"
#include "gang/PortList.h"
#include "job/JobCheck.h"
#include "ops/OperationCommand.h"
#include "production/SerialSetting.h"

namespace kvw::cli {

struct HeadlessCommand {
    const CommandRow* row; // in the command table
    std::string argument; // the word after its name, where its row takes one
};

// The program without its windows: options applied in this order, then the commands in order.
struct HeadlessOptions {
    std::optional<std::string> folder;
    std::optional<PortChoice> port; // one port: the run of one Writer
    std::optional<PortList> ports; // a list, a range or all: the gang run
    std::optional<std::string> chip;
    std::optional<OpenRequest> open;
    std::optional<int32_t> config;
    std::optional<int32_t> autoSet;
    // A checked production job in place of the chip, the image, the configuration and the auto set.
    std::shared_ptr<const job::CheckedJob> job;
    std::optional<std::string> store; // the line's server; the environment's or none without it
    std::optional<production::SerialSetting> serial;
    bool autoCompare = false; // with autoSet: compare follows verify
    bool quiet = false; // -q: the log lines, no advice, no progress
    int verbosity = 0; // -v: each burst on the line summarised on stderr; -vv: with every byte
    bool json = false; // --json: JSON Lines on stdout in place of the log
    bool noRecord = false; // --no-record: no production record, no serial numbers
    bool dryRun = false; // --dry-run: check everything, open no port, send nothing, change nothing
    std::string tracePath; // --trace: every byte on the line, timestamped
    std::vector<HeadlessCommand> commands;
    int repeat = 1; // rounds of the gang run
    bool untilFail = false; // rounds until a Writer fails

    // Several Writers at once, or one in rounds.
    bool IsGang() const { return ports || repeat != 1 || untilFail; }
};

// The options, or the reason the arguments are wrong.
std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(const std::vector<std::string>& args);

} // namespace kvw::cli
