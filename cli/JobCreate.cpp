// kvw7310-cli job create: the options read as the run without windows reads them, then the job
// made from them and written.

#include <ostream>
#include <variant>

#include "cli/Commands.h"
#include "cli/HeadlessOptions.h"
#include "cli/JobCommands.h"
#include "cli/StderrPrompts.h"
#include "job/JobMaking.h"
#include "production/StoreSecrets.h"

namespace kvw::cli {

int RunJobCreate(const CommandArgs& args, CliContext& context)
{
    for (const char* needed : { "--chip", "--open", "--auto-set" }) {
        if (!args.Value(needed)) {
            context.err << "kvw7310-cli: job create needs " << needed << "\nusage: kvw7310-cli " << kJobUsage << "\n";
            return kExitUsage;
        }
    }
    // The options of a job are those of a run, each checked as a run checks it.
    std::vector<std::string> words;
    for (const auto& [option, value] : args.values) {
        if (option != "--name")
            words.insert(words.end(), { option, value });
    }
    words.push_back(CommandDoing(CommandAction::Auto).name);
    auto parsed = ParseHeadlessOptions(words);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        context.err << "kvw7310-cli: job create: " << *problem << "\n";
        return kExitUsage;
    }
    const HeadlessOptions& options = std::get<HeadlessOptions>(parsed);
    const job::JobRequest request {
        .jobPath = args.operands.front(),
        .name = args.Value("--name").value_or(""),
        .chip = *options.chip,
        .open = *options.open,
        .config = options.config.value_or(0),
        .autoSet = { .operations = *options.autoSet, .compare = options.autoCompare },
        .serial = options.serial,
        // The password stays in libpq's places, never in a file that travels to the line.
        .store = options.store ? production::WithoutPassword(*options.store) : "",
    };
    StderrPrompts prompts(context.err);
    job::JobResult<job::JobFile> made = job::MakeJob(request, context.Folders(options.folder), prompts);
    if (!made.ok()) {
        context.err << "kvw7310-cli: job create: " << made.text() << "; no job written\n";
        return kExitRejected;
    }
    context.out << "job " << made.value().name << " written to " << request.jobPath << ": chip " << made.value().chip
                << ", image " << made.value().image << " (SHA-256 " << made.value().imageSha256 << ")\n";
    return kExitOk;
}

} // namespace kvw::cli
