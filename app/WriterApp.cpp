/*
 * Runs the program's commands against one document and one engine, and keeps what they leave
 * behind: the firmware version, the reach and the last compare. Run maps a table row to the
 * matching method; chip operations, compare and the auto run each get a fresh OperationContext
 * that ties them to the document, the engine and the callbacks. Connecting goes its own way
 * through DecideConnection.
 */
#include "app/WriterApp.h"

#include "app/AppShell.h"
#include "document/SysDoc.h"
#include "files/BufferCommands.h"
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
    uint8_t version = 0;
    // version is passed by reference and judged only if the handshake itself passed.
    ExchangeResult handshake = engine_.Handshake(version);
    ConnectOutcome outcome = DecideConnection(path, handshake, version);
    prompts_.Show(outcome.message);
    if (outcome.accepted())
        shell_.ShowToolBar();
    // The About text is replaced on failure too, whereas firmwareVersion keeps the last accepted
    // version.
    firmwareVersionText = outcome.firmwareVersionText;
    if (outcome.accepted())
        firmwareVersion = outcome.firmwareVersion;
    (void)engine_.TakeHeard();
    // The judgement decides the reach here, not what the exchanges heard: a Writer that answered
    // with a refused version counts as not connected. What was heard is taken first, so that a
    // later NoteWriterHeard does not count this handshake again.
    reach = outcome.accepted()         ? WriterReach::Connected
        : path == ConnectPath::Startup ? WriterReach::StartupFailed
                                       : WriterReach::NotConnected;
    doc_.SetModifiedFlag();
    shell_.UpdateWindow();
    return outcome;
}

void WriterApp::NoteWriterHeard()
{
    reach = ReachAfter(reach, engine_.TakeHeard());
}

OperationContext WriterApp::Context()
{
    // onOperationStart is looked up when a step begins, so it may be left unset. A step without an
    // operation is a compare and is reported under that row's name.
    auto started = [this](std::optional<Operation> operation) {
        if (onOperationStart)
            onOperationStart(operation ? CommandOf(*operation).name : CommandDoing(CommandAction::Compare).name);
    };
    // The context refers to members of this object, so it must not outlive it; each command builds
    // its own and drops it on return.
    return { doc_, engine_, [this] { shell_.UpdateWindow(); }, &lastCompare, onOperationResult, started };
}

Outcome WriterApp::RunOperation(Operation operation)
{
    OperationContext context = Context();
    return RunOperationCommand(operation, context);
}

Outcome WriterApp::OnCompareMcu()
{
    OperationContext context = Context();
    return RunCompareCommand(context, lastCompare);
}

Outcome WriterApp::OnAutoRunFunctions()
{
    OperationContext context = Context();
    return RunAutoRun(context, clock_);
}

Outcome WriterApp::Run(const CommandRow& command, const std::string& argument)
{
    switch (command.action) {
    case CommandAction::Connect:
        return OnConnect().outcome;
    case CommandAction::Operation:
        return RunOperation(command.operation);
    case CommandAction::Compare:
        return OnCompareMcu();
    case CommandAction::Auto:
        return OnAutoRunFunctions();
    case CommandAction::NewBuffer:
        return NewBuffer(doc_) ? Outcome::Passed() : Outcome::Failed(Cause::BufferFile, "the buffer is not held");
    case CommandAction::SaveBuffer:
        return SaveBufferData(doc_, argument, prompts_)
            ? Outcome::Passed()
            : Outcome::Failed(Cause::BufferFile, "the buffer could not be saved", argument);
    }
    // Reached only by an action that has no case above.
    return Outcome::Passed();
}

} // namespace kvw
