#include "gang/GangPlan.h"

#include <algorithm>

#include "app/WriterApp.h"
#include "doc/SysDoc.h"

namespace kvw {

GangCommand GangCommand::ForOperation(std::string name, Operation operation)
{
    // Erase, blank check and security send nothing from the image.
    bool sendsImage
        = operation != Operation::Erase && operation != Operation::BlankCheck && operation != Operation::Security;
    return { std::move(name), [operation](WriterApp& app) { return app.RunOperation(operation); }, sendsImage };
}

GangCommand GangCommand::AutoRun()
{
    return { "auto", [](WriterApp& app) { return app.OnAutoRunFunctions(); } };
}

GangCommand GangCommand::Compare()
{
    return { "compare", [](WriterApp& app) { return app.OnCompareMcu(); } };
}

std::optional<GangPlan> PlanFromDocument(const SysDoc& doc, std::vector<GangCommand> commands)
{
    bool sendsImage
        = std::any_of(commands.begin(), commands.end(), [](const auto& command) { return command.sendsImage; });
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
