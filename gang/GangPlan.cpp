/*
 * Builds the plan a gang shares, with its own copy of the document's settings, so later edits
 * there do not reach it.
 */
#include "gang/GangPlan.h"

#include <algorithm>

#include "document/SysDoc.h"

namespace kvw {

std::optional<GangPlan> PlanFromDocument(const SysDoc& doc, std::vector<const CommandRow*> commands)
{
    bool sendsImage = std::any_of(
        commands.begin(), commands.end(), [](const CommandRow* command) { return command->needs & kNeedsBuffer; });
    // Commands that send no image skip this check, but the image below is loaded for them too.
    if (sendsImage && !doc.CheckBufferImage())
        return std::nullopt;
    auto image = std::make_shared<const ImageBytes>(ImageBytes::Load(doc.buffer.File(), doc.settings->deviceSize));
    return GangPlan { .settings = *doc.settings,
        .ownSettings = doc.settings->ownSettings,
        .folders = doc.folders,
        .image = std::move(image),
        .commands = std::move(commands) };
}

} // namespace kvw
