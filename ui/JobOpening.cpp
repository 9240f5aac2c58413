/*
 * A job is checked first, and the document is touched only when the check leaves no findings; the
 * load after it can still refuse. Before a start the same check runs again, and the job file's
 * hash is compared with that of the job opened.
 */
#include "ui/JobOpening.h"

#include "document/SysDoc.h"
#include "job/JobLoading.h"
#include "job/StationCheck.h"
#include "platform/Prompts.h"

namespace kvw::ui {
namespace {

// A job that cannot be read, or each of its findings on a line of its own.
std::optional<std::string> Refusal(const job::JobResult<job::CheckedJob>& checked)
{
    if (!checked.ok())
        return checked.text();
    if (checked.value().ok())
        return std::nullopt;
    std::string text;
    // The line break goes before every finding but the first, so the text neither starts nor ends
    // with one.
    for (const job::JobFinding& finding : checked.value().findings)
        text += (text.empty() ? "" : "\n") + finding.text;
    return text;
}

} // namespace

std::optional<job::CheckedJob> OpenJobFile(const std::string& path, SysDoc& doc, Prompts& prompts)
{
    auto checked = job::CheckJobAtStation(path, doc.folders, std::nullopt);
    if (std::optional<std::string> refusal = Refusal(checked)) {
        prompts.Show({ "The job was not opened:\n" + *refusal, kCaptionWriter, MessageIcon::Warning });
        return std::nullopt;
    }
    job::JobStatus loaded = job::LoadJob(doc, checked.value(), prompts);
    if (!loaded.ok()) {
        prompts.Show({ "The job was not opened: " + loaded.text(), kCaptionWriter, MessageIcon::Warning });
        return std::nullopt;
    }
    return checked.value();
}

std::optional<std::string> WhyJobNoLongerHolds(const job::CheckedJob& opened, const ProgramFolders& folders)
{
    auto checked = job::CheckJobAtStation(opened.jobPath, folders, std::nullopt);
    if (std::optional<std::string> refusal = Refusal(checked))
        return refusal;
    // A file replaced by another job that also checks leaves no findings, so only the hash tells
    // it from the job opened.
    if (checked.value().jobSha256 != opened.jobSha256)
        return "the job " + opened.jobPath + " is not the one opened: close the job and open it again";
    return std::nullopt;
}

} // namespace kvw::ui
