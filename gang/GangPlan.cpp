#include "gang/GangPlan.h"

#include <algorithm>

#include "doc/SysDoc.h"

namespace kvw {

namespace {

// Erase, blank check and security alone send nothing from the image.
bool NeedsImage(const std::vector<GangCommand>& commands)
{
    return std::any_of(commands.begin(), commands.end(), [](const GangCommand& command) {
        return !command.operation
            || (*command.operation != Operation::Erase && *command.operation != Operation::BlankCheck
                && *command.operation != Operation::Security);
    });
}

} // namespace

std::optional<GangPlan> PlanFromDocument(const SysDoc& doc, std::vector<GangCommand> commands)
{
    if (NeedsImage(commands) && !doc.CheckBufferImage())
        return std::nullopt;
    auto image = std::make_shared<const ImageBytes>(ImageBytes::Load(doc.bufferFile, doc.deviceSize));
    return GangPlan { doc, doc.programFolder, std::move(image), std::move(commands) };
}

} // namespace kvw
