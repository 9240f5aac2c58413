// kvw7310-cli isp: the firmware update as the menu runs it, with both confirmations answered OK
// and the file given on the command line in place of the file dialog.

#include <charconv>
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
    std::string folder;
    std::optional<int32_t> port;
};

std::optional<int32_t> ParsePort(const std::string& text)
{
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<IspArgs> ParseArgs(const std::vector<std::string>& args, const CliContext& context)
{
    IspArgs parsed { .file = {}, .folder = context.programFolder, .port = {} };
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--folder" && hasValue) {
            parsed.folder = args[++i];
        } else if (args[i] == "--port" && hasValue) {
            parsed.port = ParsePort(args[++i]);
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
    if (!parsed.folder.ends_with('/'))
        parsed.folder += '/';
    return parsed;
}

class IspSession {
public:
    IspSession(const IspArgs& args, CliContext& context)
        : args_(args)
        , program_(args.folder, context)
        , stop_(context.stop)
    {
    }

    int Run()
    {
        if (args_.port)
            program_.doc().comPort = *args_.port;
        program_.ConnectAtStartup();
        bool passed = OnUpdateIsp(program_.doc(), program_.engine(), [this] { return std::optional(args_.file); });
        program_.Close();
        if (passed)
            return kExitOk;
        // Ctrl+C counts only before the loader's erase; after it the update ran to its end.
        return stop_.stop_requested() ? kExitInterrupted : kExitFailed;
    }

private:
    const IspArgs& args_;
    CliProgram program_;
    std::stop_token stop_;
};

} // namespace

int RunIsp(const std::vector<std::string>& args, CliContext& context)
{
    std::optional<IspArgs> parsed = ParseArgs(args, context);
    if (!parsed) {
        context.err << "usage: kvw7310-cli " << kIspUsage << "\n";
        return kExitUsage;
    }
    IspSession session(*parsed, context);
    return session.Run();
}

} // namespace kvw::cli
