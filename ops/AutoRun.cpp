#include "ops/AutoRun.h"

#include "doc/SysDoc.h"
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

// Compare is no bit of the operation set: the record keeps the set and the transfer sends it to
// the Writer. Chosen, it follows verify, before security makes the chip unreadable.
void RunCompareStep(OperationContext& context, Clock& clock)
{
    if (!context.doc.settings->ownSettings.compareInAutoRun || context.compare == nullptr)
        return;
    clock.Sleep(kAutoStepPauseMs);
    if (context.lastOperationPassed != 0)
        RunCompareCommand(context, *context.compare);
}

} // namespace

bool RunAutoRun(OperationContext& context, Clock& clock)
{
    SysDoc& doc = context.doc;
    context.lastOperationPassed = 1;
    doc.log.Add("---------- AUTO RUN START ----------- " + clock.TimeOfDay());
    for (const AutoStep& step : kAutoSteps) {
        clock.Sleep(kAutoStepPauseMs);
        if ((doc.settings->autoFunction & step.bit) && context.lastOperationPassed != 0)
            RunOperationCommand(step.operation, context);
        if (step.operation == Operation::Verify)
            RunCompareStep(context, clock);
    }
    bool passed = context.lastOperationPassed == 1;
    doc.settings.Edit([passed](SettingValues& values) { ++(passed ? values.passCount : values.failCount); });
    doc.log.Add("------------ AUTO RUN END ------------- " + clock.TimeOfDay());
    return passed;
}

} // namespace kvw
