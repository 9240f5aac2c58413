#include "gang/StationRun.h"

#include <memory>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "doc/LogFollower.h"
#include "doc/SysDoc.h"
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
        lastMessage = WithoutTrailingLineFeeds(message.text);
        events_.OnMessage(station_, lastMessage);
    }

    bool Confirm(const Message& message) override
    {
        Show(message);
        return false;
    }

    std::string lastMessage;

private:
    size_t station_;
    StationEvents& events_;
};

// An auto run names the line of the operation that failed in it: "Program =>FAIL".
std::string FailedStep(const GangCommand& command, const TextSegment& lastFailure)
{
    return command.name != "auto" || lastFailure.reason.empty() ? command.name : "auto, " + lastFailure.text;
}

} // namespace

StationResult RunStation(size_t station, const StationPort& port, const GangPlan& plan, Clock& clock,
    StationProgress& progress, StationEvents& events, std::stop_token stop)
{
    const uint64_t startMs = clock.NowMs();
    StationPrompts prompts(station, events);
    SysDoc doc(plan.settings, plan.folders, prompts, *plan.image);
    doc.settings.Edit([&](SettingValues& values) {
        values.ownSettings = plan.ownSettings;
        values.comPort = port.comNumber;
    });
    TextSegment lastFailure; // the last line with a reason beside it
    LogFollower log(doc, [&](const TextSegment& line) {
        events.OnLogLine(station, line);
        if (!line.reason.empty())
            lastFailure = line;
    });
    WriterEngine engine(MakeSystemSerialPort(clock), clock, prompts, progress);
    if (!port.devicePath.empty())
        engine.PinDevice(port.devicePath);
    engine.SetStopToken(stop);
    AppShell shell;
    WriterApp app(doc, engine, clock, prompts, shell);

    std::unique_ptr<CommandRunner> runner = plan.commandRunner ? plan.commandRunner(app) : nullptr;

    StationResult result;
    ConnectOutcome connected = app.ConnectAtStartup();
    result.connected = connected.accepted;
    result.firmwareVersion = connected.firmwareVersionText;
    if (!connected.accepted)
        result.reason = stop.stop_requested() ? "connect: stopped" : ConnectFailureReason(engine.link());
    for (const GangCommand& command : plan.commands) {
        if (!result.reason.empty())
            break;
        if (stop.stop_requested()) {
            result.reason = "stopped before " + command.name;
            break;
        }
        prompts.lastMessage.clear();
        lastFailure = TextSegment();
        CommandResult ran = runner ? runner->Run(command) : CommandResult { command.run(app) };
        ran.notes.push_back(ran.problem);
        for (const std::string& said : ran.notes) {
            if (!said.empty())
                events.OnMessage(station, said);
        }
        result.outcomes.push_back(ran.outcome);
        if (!ran.problem.empty())
            result.reason = ran.problem;
        else if (ran.outcome != CommandOutcome::Passed)
            result.reason = CommandFailureReason(
                FailedStep(command, lastFailure), ran.outcome, lastFailure.reason, prompts.lastMessage);
    }
    result.passed = result.reason.empty();
    result.elapsedMs = clock.NowMs() - startMs;
    return result;
}

} // namespace kvw
