/*
 * Carries a job into the document in three steps: chip, image, then settings and auto run. A
 * failed step returns at once and undoes nothing the earlier ones did. The findings in checked are
 * not looked at, so the caller must have decided on them before.
 */
#include "job/JobLoading.h"

#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "ops/AutoRun.h"

namespace kvw::job {

JobStatus LoadJob(SysDoc& doc, const CheckedJob& checked, Prompts& prompts, BoardAdvice advice)
{
    const JobFile& job = checked.job;
    if (!SelectTarget(doc, job.chip, prompts, advice))
        return JobStatus::Failure(JobFailure::UnknownChip, "the catalogue has no chip " + job.chip);
    const OpenRequest open { .path = checked.imagePath, .startAddressText = job.at, .fill = job.fill };
    switch (OpenIntoBuffer(doc, open, prompts)) {
    case OpenResult::Loaded:
        break;
    case OpenResult::BufferUnavailable:
    case OpenResult::OutOfMemory:
        return JobStatus::Failure(JobFailure::CannotRead, "the buffer cannot take the image " + checked.imagePath);
    // Any result not named above refuses the job, including one added to OpenResult later.
    default:
        return JobStatus::Failure(JobFailure::ImageRefused, "the image " + checked.imagePath + " does not load");
    }
    doc.settings.Edit([&job](SettingValues& values) {
        values.deviceFuseSize = job.config;
        // The compare step is kept as a setting, apart from the operations selected below, so both
        // must be set to restore the job's auto run.
        values.ownSettings.compareInAutoRun = job.autoSet.compare;
    });
    ApplyAutoSelection(doc, true, job.autoSet.operations);
    return JobOk();
}

} // namespace kvw::job
