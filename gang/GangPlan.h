#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "document/ImageBytes.h"
#include "document/OwnSettings.h"
#include "document/RecordFile.h"
#include "gang/CommandRunner.h"
#include "ops/OperationCommand.h"
#include "platform/ProgramFolders.h"

namespace kvw {

class WriterApp;

// What every Writer of a gang runs: the same settings, the same image and the same commands.
struct GangPlan {
    RecordItems settings; // chip, configuration, auto-run set, the image's sum and extent
    OwnSettings ownSettings; // whether the auto run compares
    ProgramFolders folders; // the chips' command files and the port links
    std::shared_ptr<const ImageBytes> image; // loaded once, read by every Writer
    std::vector<const CommandRow*> commands; // rows of the command table that change no buffer
    CommandRunnerFactory commandRunner; // empty: each command runs as it is
};

class SysDoc;

// The plan of doc's settings with the commands, its image loaded once from doc's buffer; nullopt
// when the commands send the image but doc does not hold the buffer (doc has told the user why).
std::optional<GangPlan> PlanFromDocument(const SysDoc& doc, std::vector<const CommandRow*> commands);

} // namespace kvw
