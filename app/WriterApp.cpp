#include "app/WriterApp.h"

#include "app/AppShell.h"
#include "doc/SysDoc.h"
#include "ops/AutoRun.h"
#include "platform/Prompts.h"
#include "session/WriterEngine.h"

namespace kvw {

WriterApp::WriterApp(SysDoc& doc, WriterEngine& engine, Clock& clock, Prompts& prompts, AppShell& shell)
    : doc_(doc)
    , engine_(engine)
    , clock_(clock)
    , prompts_(prompts)
    , shell_(shell)
{
}

ConnectOutcome WriterApp::Connect(ConnectPath path)
{
    // A port that cannot be opened needs no branch of its own: every exchange on it fails at
    // once, so the handshake reports no answer. The record's number goes as it is: one outside
    // the COM numbers opens nothing.
    (void)engine_.Connect(doc_.settings->comPort, doc_.folders);
    ConnectOutcome outcome = DecideConnection(path, engine_.Handshake());
    prompts_.Show(outcome.message);
    if (outcome.accepted)
        shell_.ShowToolBar();
    firmwareVersionText = outcome.firmwareVersionText;
    doc_.SetModifiedFlag();
    shell_.UpdateWindow();
    return outcome;
}

OperationContext WriterApp::Context()
{
    return { doc_, engine_, lastOperationPassed, [this] { shell_.UpdateWindow(); }, &lastCompare, onOperationResult };
}

CommandOutcome WriterApp::RunOperation(Operation operation)
{
    OperationContext context = Context();
    return RunOperationCommand(operation, context);
}

CommandOutcome WriterApp::OnCompareMcu()
{
    OperationContext context = Context();
    return RunCompareCommand(context, lastCompare);
}

bool WriterApp::OnAutoRunFunctions()
{
    OperationContext context = Context();
    return RunAutoRun(context, clock_);
}

} // namespace kvw
