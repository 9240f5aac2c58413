#include "cli/CliProgram.h"

#include <memory>
#include <ostream>

#include "catalog/TargetSelection.h"
#include "cli/PortAdvice.h"
#include "files/BufferCommands.h"
#include "ops/AutoRun.h"
#include "platform/PosixSerialPort.h"

namespace kvw::cli {

CliProgram::CliProgram(const std::string& folder, CliContext& context)
    : context_(context)
    , prompts_(context.err)
    , doc_(folder, prompts_)
    , engine_(std::make_unique<PosixSerialPort>(clock_), clock_, prompts_, progress_)
    , app_(doc_, engine_, clock_, prompts_, shell_)
    , printer_(doc_, context.out, context.err)
{
    engine_.SetStopToken(context.stop);
}

int CliProgram::Apply(const HeadlessOptions& options)
{
    if (options.port)
        doc_.comPort = *options.port;
    if (options.chip && !SelectTarget(doc_, *options.chip, prompts_)) {
        context_.err << "kvw7310-cli: the catalogue has no chip " << *options.chip << "\n";
        return kExitRejected;
    }
    if (options.open) {
        OpenResult opened = OpenIntoBuffer(doc_, *options.open, prompts_);
        if (opened == OpenResult::BufferUnavailable || opened == OpenResult::OutOfMemory)
            return kExitFailed;
        if (opened != OpenResult::Loaded)
            return kExitRejected;
    }
    if (options.config) {
        doc_.deviceFuseSize = *options.config;
        doc_.UpdateAllViews();
    }
    if (options.autoSet) {
        doc_.ownSettings.compareInAutoRun = options.autoCompare;
        ApplyAutoSelection(doc_, true, *options.autoSet);
    }
    return kExitOk;
}

void CliProgram::ConnectAtStartup()
{
    app_.ConnectAtStartup();
    ExplainRefusedPort(engine_.lastOpenStatus(), doc_.comPort, context_.err);
}

void CliProgram::Close()
{
    if (!doc_.OnCloseDocument())
        context_.err << "kvw7310-cli: the record file " << kRecordFileName << " could not be written\n";
}

} // namespace kvw::cli
