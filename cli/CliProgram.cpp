#include "cli/CliProgram.h"

#include <memory>
#include <ostream>

#include "cli/PortAdvice.h"
#include "platform/SystemSerialPort.h"

namespace kvw::cli {

CliProgram::CliProgram(const std::string& folder, CliContext& context)
    : context_(context)
    , prompts_(context.err)
    , doc_(folder, prompts_)
    , engine_(MakeSystemSerialPort(clock_), clock_, prompts_, progress_)
    , app_(doc_, engine_, clock_, prompts_, shell_)
    , printer_(doc_, context.out, context.err)
{
    engine_.SetStopToken(context.stop);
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
