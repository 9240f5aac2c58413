/*
 * Runs the application's objects without windows: options are written into the document, commands
 * go through app_ and engine_, and outcomes come back as text, JSON events and exit statuses. Both
 * connect methods run the command first and then let PortUnavailable read the engine's last open
 * status, which separates a port that would not open from a Writer whose answer was not accepted.
 * The connect verdict and the log's lines pass through Print, which picks plain text or line
 * events, and PortLabel gives messages and events the same name for the port.
 */
#include "cli/CliProgram.h"

#include <memory>
#include <ostream>
#include <sstream>

#include "app/CommandTable.h"
#include "catalog/TargetSelection.h"
#include "cli/ChipChoice.h"
#include "files/BufferCommands.h"
#include "job/JobLoading.h"
#include "link/WatchedPort.h"
#include "ops/AutoRun.h"
#include "platform/PortNames.h"
#include "platform/SystemSerialPort.h"
#include "platform/UsbAccess.h"

namespace kvw::cli {

// Members initialise in the order the header declares them, and the list relies on it: watch_
// exists before ready_ opens it, and before engine_ gets a serial port wrapped around it. The cast
// gives both arms of the quiet choice the common type Progress.
CliProgram::CliProgram(const ProgramFolders& folders, CliContext& context, const RunStyle& style)
    : context_(context)
    , style_(style)
    , prompts_(context.err)
    , ready_(watch_.Open(style.verbosity, style.tracePath, context.err))
    , terminalProgress_(clock_, context.err, [this] { return watch_.bytesMoved(); })
    , doc_(folders, prompts_)
    , engine_(std::make_unique<WatchedPort>(MakeSystemSerialPort(clock_), watch_), clock_, prompts_,
          style.quiet ? static_cast<Progress&>(noProgress_) : terminalProgress_)
    , app_(doc_, engine_, clock_, prompts_, shell_)
    , printer_(
          doc_, [this](const std::string& line) { Print(line + "\n"); }, context.err)
{
    engine_.SetStopToken(context.stop);
    // The object is still complete after this; the caller learns of the failure from Ready().
    if (!ready_)
        context_.err << "kvw7310-cli: can't create the trace file " << style.tracePath << "\n";
}

// Stops at the first option that fails, and what was applied before it stays applied. The job is
// loaded before the single options, so a chip, file or auto set given as well is applied on top of
// it.
int CliProgram::Apply(const HeadlessOptions& options)
{
    if (options.port)
        UsePort(*options.port);
    if (options.job) {
        job::JobStatus loaded = job::LoadJob(doc_, *options.job, prompts_, Advice());
        if (!loaded.ok()) {
            context_.err << "kvw7310-cli: " << loaded.text() << "\n";
            // Only a job that cannot be read counts as a failure (1); any other reason is a
            // rejection (2).
            return loaded.kind() == job::JobFailure::CannotRead ? kExitFailed : kExitRejected;
        }
    }
    if (options.chip) {
        auto chip = ChooseChip(doc_.folders, *options.chip, context_.err);
        if (!chip || !SelectTarget(doc_, *chip, prompts_, Advice()))
            return kExitRejected;
    }
    if (options.open) {
        OpenResult opened = OpenIntoBuffer(doc_, *options.open, prompts_);
        // These two concern the buffer rather than the file, so they give 1; any other result
        // short of Loaded gives 2.
        if (opened == OpenResult::BufferUnavailable || opened == OpenResult::OutOfMemory)
            return kExitFailed;
        if (opened != OpenResult::Loaded)
            return kExitRejected;
    }
    if (options.config)
        doc_.settings.Edit([&options](SettingValues& values) { values.deviceFuseSize = *options.config; });
    if (options.autoSet) {
        // The compare choice is stored only along with a set: without --auto-set, autoCompare has
        // no effect.
        doc_.settings.Edit(
            [&options](SettingValues& values) { values.ownSettings.compareInAutoRun = options.autoCompare; });
        ApplyAutoSelection(doc_, true, *options.autoSet);
    }
    return kExitOk;
}

BoardAdvice CliProgram::Advice() const
{
    return style_.quiet ? BoardAdvice::Withheld : BoardAdvice::Given;
}

void CliProgram::UsePort(const PortChoice& port)
{
    std::optional<int32_t> number = port.comNumber;
    // A path that has a COM number is stored as that number. Only a path without one is pinned,
    // which leaves comPort as it was; PortLabel and PortUnavailable therefore look at the pin
    // first.
    if (!number)
        number = PortNames(doc_.folders.settings).PortOf(port.devicePath);
    if (number)
        doc_.settings.Edit([&number](SettingValues& values) { values.comPort = *number; });
    else
        engine_.PinDevice(port.devicePath);
}

int CliProgram::ConnectAtStartup()
{
    const uint64_t startMs = clock_.NowMs();
    // With -q the information messages are withheld for the start-up connection only; they are let
    // through again before anything else runs.
    prompts_.WithholdInformation(style_.quiet);
    const ConnectOutcome connected = app_.ConnectAtStartup();
    prompts_.WithholdInformation(false);
    const bool accepted = connected.accepted();
    // A script sees the run end at the connection, as it sees every command's result.
    if (!accepted)
        TellResult(
            CommandDoing(CommandAction::Connect).name, connected.outcome, std::nullopt, clock_.NowMs() - startMs);
    // Asked before the accepted answer is looked at, so a port that would not open ends in 3 with
    // its own message, not in 4.
    if (auto unavailable = PortUnavailable())
        return *unavailable;
    if (accepted)
        return kExitOk;
    context_.err << "kvw7310-cli: no accepted answer from the Writer on " << PortLabel() << "; nothing more was sent\n";
    return kExitNoWriter;
}

int CliProgram::Connect()
{
    const uint64_t startMs = clock_.NowMs();
    // With --json the verdict is gathered to become a line event.
    std::ostringstream verdict;
    prompts_.ResultTo(style_.json ? &verdict : &context_.out);
    ConnectOutcome outcome = app_.OnConnect();
    // The stream may be the local verdict, so prompts_ must let go of it before this method
    // returns.
    prompts_.ResultTo(nullptr);
    const std::string& version = app_.firmwareVersionText;
    Print(verdict.str() + version + (version.ends_with('\n') ? "" : "\n"));
    TellResult(CommandDoing(CommandAction::Connect).name, outcome.outcome, std::nullopt, clock_.NowMs() - startMs);
    // An unopened port outranks the outcome. A refused or missing answer gives 1 here, where
    // ConnectAtStartup gives 4.
    return PortUnavailable().value_or(outcome.accepted() ? kExitOk : kExitFailed);
}

// The device and why it would not open, on one line: the connection's own message said only
// that the Writer did not answer. A device given by its path is named by it alone: the record's
// COM number is not the one it was opened as.
std::optional<int> CliProgram::PortUnavailable() const
{
    const std::optional<PortOpenStatus> status = engine_.lastOpenStatus();
    // Nothing to tell when no open was tried or the last one succeeded.
    if (!status || *status == PortOpenStatus::Open)
        return std::nullopt;
    const int port = doc_.settings->comPort;
    const std::optional<std::string> pinned = engine_.pinnedDevice();
    const std::optional<std::string> device = pinned ? pinned : PortNames(doc_.folders.settings).DevicePath(port);
    // For a COM number the label reads like "COM7 (/dev/ttyUSB0)", or "COM7 (no device for this
    // number)" when the lookup finds none.
    const std::string label
        = pinned ? *pinned : PortLabel() + " (" + device.value_or("no device for this number") + ")";
    context_.err << "kvw7310-cli: " << label
                 << " could not be opened: " << UsbAccess::Probe().Refusal(*status, device.value_or(""))
                 << "; nothing was sent\n";
    return kExitPortUnavailable;
}

void CliProgram::TellResult(
    const std::string& command, const Outcome& outcome, std::optional<uint64_t> serial, uint64_t durationMs)
{
    if (style_.json)
        style_.json->Result(PortLabel(), command, outcome, serial, durationMs);
}

void CliProgram::Print(const std::string& text)
{
    if (style_.json) {
        // Text ending in a newline makes no empty last event: "a\nb\n" gives two, a and b.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            style_.json->Line(PortLabel(), line);
    } else {
        // Flushed each time, so a reader on a pipe gets the text when it is printed and not when a
        // buffer fills.
        context_.out << text << std::flush;
    }
    StopIfClosed(context_.out);
}

std::string CliProgram::PortLabel() const
{
    if (std::optional<std::string> pinned = engine_.pinnedDevice())
        return *pinned;
    return "COM" + std::to_string(doc_.settings->comPort);
}

void CliProgram::Close()
{
    // The failure is only told: the method returns nothing, so the caller's exit status does not
    // reflect it.
    if (!doc_.OnCloseDocument())
        context_.err << "kvw7310-cli: the record file " << kRecordFileName << " could not be written\n";
}

} // namespace kvw::cli
