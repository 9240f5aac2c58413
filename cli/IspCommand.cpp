// kvw7310-cli isp: the firmware update as the menu runs it, with both confirmations answered OK
// and the file given on the command line in place of the file dialog.

#include <optional>
#include <string>
#include <vector>

#include "cli/CliProgram.h"
#include "cli/Commands.h"
#include "ops/UpdateIsp.h"

namespace kvw::cli {

namespace {

struct IspArgs {
    std::string file;
    std::optional<std::string> folder;
    std::optional<PortChoice> port;
};

std::optional<IspArgs> ParseIspArgs(const std::vector<std::string>& args)
{
    IspArgs parsed;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--") { // the rest are operands, whatever they begin with
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (args[i] == "--folder" && hasValue) {
            parsed.folder = args[++i];
        } else if (args[i] == "--port" && hasValue) {
            parsed.port = ParsePortChoice(args[++i]);
            if (!parsed.port)
                return std::nullopt;
        } else if (args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 1)
        return std::nullopt;
    parsed.file = files.front();
    return parsed;
}

class IspSession {
public:
    IspSession(const IspArgs& args, CliContext& context)
        : args_(args)
        , program_(context.Folders(args.folder), context)
    {
    }

    // A Writer whose firmware is broken may not answer the start-up connection as it should;
    // the update is how it is mended, so only a port that cannot be opened stops it.
    int Run()
    {
        if (args_.port)
            program_.UsePort(*args_.port);
        int status = program_.ConnectAtStartup();
        if (status != kExitPortUnavailable) {
            Outcome updated
                = OnUpdateIsp(program_.doc(), program_.engine(), [this] { return std::optional(args_.file); });
            // Ctrl+C counts only before the loader's erase; after it the update ran to its end.
            status = updated.passed() ? kExitOk : updated.cancelled() ? kExitInterrupted : kExitFailed;
        }
        program_.Close();
        return status;
    }

private:
    const IspArgs& args_;
    CliProgram program_;
};

} // namespace

int RunIsp(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<IspArgs> parsed = ParseIspArgs(args);
    if (!parsed) {
        context.err << "usage: kvw7310-cli " << kIspUsage << "\n";
        return kExitUsage;
    }
    IspSession session(*parsed, context);
    return session.Run();
}

} // namespace kvw::cli
