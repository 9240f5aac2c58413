/*
 * Takes one Writer from connection to result, blocking the calling thread throughout. Each run
 * builds its own prompts, document, engine and app, and the plan is only read. A failure travels
 * as text in result.reason: the first text put there ends the command loop and decides whether the
 * run passed. Messages, log lines and finished commands go out through events as they happen,
 * while progress holds the state a display can poll.
 */
#include "gang/StationRun.h"

#include <memory>

#include "app/AppShell.h"
#include "app/CommandTable.h"
#include "app/WriterApp.h"
#include "document/LogFollower.h"
#include "document/SysDoc.h"
#include "gang/CommandRunner.h"
#include "gang/FailureReason.h"
#include "gang/GangPlan.h"
#include "gang/StationEvents.h"
#include "gang/StationPort.h"
#include "gang/StationProgress.h"
#include "platform/Clock.h"
#include "platform/SystemSerialPort.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

std::string WithoutTrailingLineFeeds(std::string text)
{
    // Strips every line feed at the end, not just one: "Done\n\n" becomes "Done", and a text of
    // line feeds alone becomes empty.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Nobody stands by a gang to answer: messages go to the display, questions are declined.
class StationPrompts final : public Prompts {
public:
    StationPrompts(size_t station, StationEvents& events)
        : station_(station)
        , events_(events)
    {
    }

    void Show(const Message& message) override
    {
        const std::string text = WithoutTrailingLineFeeds(message.text);
        if (message.icon == MessageIcon::Information)
            events_.OnInformation(station_, text);
        else
            events_.OnMessage(station_, text);
    }

    bool Confirm(const Message& message) override
    {
        // The question is still shown, so the display tells what was declined.
        Show(message);
        return false;
    }

private:
    size_t station_;
    StationEvents& events_;
};

// An auto run names the line of the operation that failed in it: "Program =>FAIL".
std::string FailedStep(const CommandRow& command, const Outcome& outcome)
{
    // A row named "auto" whose outcome line is "Program =>FAIL" gives "auto, Program =>FAIL";
    // without a line, or for another action, the name stands alone.
    return command.action != CommandAction::Auto || outcome.line.empty()
        ? command.name
        : std::string(command.name) + ", " + outcome.line;
}

} // namespace

StationResult RunStation(size_t station, const StationPort& port, const GangPlan& plan, Clock& clock,
    StationProgress& progress, StationEvents& events, std::stop_token stop)
{
    const uint64_t startMs = clock.NowMs();
    StationPrompts prompts(station, events);
    SysDoc doc(plan.settings, plan.folders, prompts, *plan.image);
    // The plan is const and may serve several Writers, so the port number goes into this run's own
    // document.
    doc.settings.Edit([&](SettingValues& values) {
        values.ownSettings = plan.ownSettings;
        values.comPort = port.comNumber;
    });
    LogFollower log(doc, [&](const TextSegment& line) { events.OnLogLine(station, line); });
    WriterEngine engine(MakeSystemSerialPort(clock), clock, prompts, progress);
    // Such a port has comNumber 0, so the engine must know the path before ConnectAtStartup below.
    if (!port.devicePath.empty())
        engine.PinDevice(port.devicePath);
    engine.SetStopToken(stop);
    AppShell shell;
    WriterApp app(doc, engine, clock, prompts, shell);
    // Must come before the hook and the connection, or it would wipe the step and firmware version
    // noted for this run.
    progress.BeginRun();
    app.onOperationStart = [&progress](const std::string& step) { progress.NoteStep(step); };

    // Without a runner the app runs the commands itself, and each result then starts out with its
    // outcome alone.
    std::unique_ptr<CommandRunner> runner = plan.commandRunner ? plan.commandRunner(app) : nullptr;

    StationResult result;
    ConnectOutcome connected = app.ConnectAtStartup();
    result.connected = connected.accepted();
    result.firmwareVersion = connected.firmwareVersionText;
    if (connected.accepted())
        progress.NoteFirmware(connected.firmwareVersionText);
    if (!connected.accepted()) {
        // A stop can make the connection fail, so the token is looked at first and a stopped run
        // is not blamed on the port.
        result.reason
            = stop.stop_requested() ? "connect: stopped" : ConnectFailureReason(connected, engine.lastOpenStatus());
        events.OnCommandDone(station, CommandDoing(CommandAction::Connect), CommandResult { connected.outcome },
            clock.NowMs() - startMs);
    }
    for (const CommandRow* command : plan.commands) {
        // Catches both a failed connection, which leaves outcomes empty, and a failure of the
        // command before.
        if (!result.reason.empty())
            break;
        // Looked at only before a command: a stop asked after the last one has passed leaves the
        // run passed.
        if (stop.stop_requested()) {
            result.reason = std::string("stopped before ") + command->name;
            break;
        }
        const uint64_t commandStartMs = clock.NowMs();
        CommandResult ran = runner ? runner->Run(*command) : CommandResult { app.Run(*command) };
        for (const std::string& message : ran.messages)
            events.OnMessage(station, message);
        events.OnCommandDone(station, *command, ran, clock.NowMs() - commandStartMs);
        // Noted before the outcome is judged, so a serial number reported by a failing command is
        // shown as well.
        if (ran.serial)
            progress.NoteSerial(*ran.serial);
        result.outcomes.push_back(ran.outcome);
        if (!ran.outcome.passed())
            result.reason = CommandFailureReason(FailedStep(*command, ran.outcome), ran.outcome);
    }
    result.passed = result.reason.empty();
    result.elapsedMs = clock.NowMs() - startMs;
    return result;
}

} // namespace kvw
