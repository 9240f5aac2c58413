#include "ops/AutoRun.h"

#include "document/SysDoc.h"
#include "link/WriterCodes.h"
#include "ops/CompareCommand.h"
#include "platform/Clock.h"

namespace kvw {

std::string AutoContentFor(int32_t autoFunction)
{
    std::string content;
    for (const AutoStep& step : kAutoSteps) {
        if (autoFunction & step.bit)
            content += step.contentText;
    }
    return content;
}

void ApplyAutoSelection(SysDoc& doc, bool confirmed, int32_t chosenSet)
{
    doc.settings.Edit([&](SettingValues& values) {
        if (confirmed)
            values.autoFunction = chosenSet & kAutoStepBits;
        values.autoContent = AutoContentFor(values.autoFunction);
    });
}

namespace {

// An operation stopped before it ran (the chip guard, no file) leaves the run as it was.
void Take(Outcome& run, Outcome step)
{
    if (!DidNotRun(step))
        run = std::move(step);
}

// Compare is no bit of the operation set: the record keeps the set and the transfer sends it to
// the Writer. Chosen, it follows verify, before security makes the chip unreadable.
void RunCompareStep(OperationContext& context, Clock& clock, Outcome& run)
{
    if (!context.doc.settings->ownSettings.compareInAutoRun || context.compare == nullptr)
        return;
    clock.Sleep(kAutoStepPauseMs);
    if (run.passed())
        Take(run, RunCompareCommand(context, *context.compare));
}

} // namespace

Outcome RunAutoRun(OperationContext& context, Clock& clock)
{
    SysDoc& doc = context.doc;
    Outcome run = Outcome::Passed();
    doc.log.Add("---------- AUTO RUN START ----------- " + clock.TimeOfDay());
    for (const AutoStep& step : kAutoSteps) {
        clock.Sleep(kAutoStepPauseMs);
        if ((doc.settings->autoFunction & step.bit) && run.passed())
            Take(run, RunOperationCommand(step.operation, context));
        if (step.operation == Operation::Verify)
            RunCompareStep(context, clock, run);
    }
    if (!run.cancelled())
        doc.settings.Edit([&run](SettingValues& values) { ++(run.passed() ? values.passCount : values.failCount); });
    doc.log.Add("------------ AUTO RUN END ------------- " + clock.TimeOfDay());
    return run;
}

} // namespace kvw
