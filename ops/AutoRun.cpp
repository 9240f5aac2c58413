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
    if (confirmed)
        doc.autoFunction = chosenSet & kAutoStepBits;
    doc.autoContent = AutoContentFor(doc.autoFunction);
    doc.UpdateAllViews();
}

namespace {

// Compare is no bit of the operation set: the record keeps the set and the transfer sends it to
// the Writer. Chosen, it follows verify, before security makes the chip unreadable.
void RunCompareStep(OperationContext& context, Clock& clock)
{
    if (!context.doc.ownSettings.compareInAutoRun || context.compare == nullptr)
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
    doc.AddLogLine("---------- AUTO RUN START ----------- " + clock.TimeOfDay());
    for (const AutoStep& step : kAutoSteps) {
        clock.Sleep(kAutoStepPauseMs);
        if ((doc.autoFunction & step.bit) && context.lastOperationPassed != 0)
            RunOperationCommand(step.operation, context);
        if (step.operation == Operation::Verify)
            RunCompareStep(context, clock);
    }
    bool passed = context.lastOperationPassed == 1;
    if (passed)
        ++doc.passCount;
    else
        ++doc.failCount;
    doc.AddLogLine("------------ AUTO RUN END ------------- " + clock.TimeOfDay());
    return passed;
}

} // namespace kvw
