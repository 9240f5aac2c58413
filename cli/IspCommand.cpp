// kvw7310-cli isp: the firmware update as the menu runs it, with both confirmations answered OK
// and the file given on the command line in place of the file dialog.

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "app/WriterEngine.h"
#include "cli/Commands.h"
#include "cli/LogPrinter.h"
#include "cli/PortAdvice.h"
#include "cli/StderrPrompts.h"
#include "cli/TerminalProgress.h"
#include "doc/SysDoc.h"
#include "isp/UpdateIsp.h"
#include "platform/PosixSerialPort.h"
#include "platform/SystemClock.h"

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
        , context_(context)
        , prompts_(context.err)
        , doc_(args.folder, prompts_)
        , engine_(std::make_unique<PosixSerialPort>(clock_), clock_, prompts_, progress_)
        , app_(doc_, engine_, clock_, prompts_, shell_)
        , printer_(doc_, context.out)
    {
    }

    int Run()
    {
        if (args_.port)
            doc_.comPort = *args_.port;
        app_.ConnectAtStartup();
        ExplainRefusedPort(engine_.link, doc_.comPort, context_.err);
        bool passed = OnUpdateIsp(doc_, engine_, [this] { return std::optional(args_.file); });
        if (!doc_.OnCloseDocument())
            context_.err << "kvw7310-cli: the record file " << kRecordFileName << " could not be written\n";
        return passed ? kExitOk : kExitFailed;
    }

private:
    const IspArgs& args_;
    CliContext& context_;
    SystemClock clock_;
    StderrPrompts prompts_;
    TerminalProgress progress_;
    AppShell shell_;
    SysDoc doc_;
    WriterEngine engine_;
    WriterApp app_;
    LogPrinter printer_;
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
