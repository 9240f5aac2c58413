// kvw7310-cli job check: the job as it stands, and whether its image, the chip's files and its
// signature still hold.

#include <ostream>

#include "app/AutoSetNames.h"
#include "cli/Commands.h"
#include "cli/JobCommands.h"
#include "files/BufferFillName.h"
#include "job/StationCheck.h"
#include "production/SerialSetting.h"

namespace kvw::cli {

namespace {

// The hashes shown for the image and the chip's files are those the job records; nothing is read
// or hashed again here. Whether they still match is told by the findings, which go to stderr
// through TellJobFindings.
void PrintJob(const job::CheckedJob& checked, std::ostream& out)
{
    const job::JobFile& job = checked.job;
    out << "job         " << job.name << "\n"
        << "file        " << checked.jobPath << " (SHA-256 " << checked.jobSha256 << ")\n"
        << "chip        " << job.chip << "\n"
        << "image       " << job.image << " (SHA-256 " << job.imageSha256 << ")\n"
        << "loaded      at " << job.at << ", fill " << BufferFillName(job.fill) << "\n"
        << "config      " << job.config << "\n"
        << "auto        " << AutoSetText(job.autoSet) << "\n"
        << "serial      " << (job.serial ? production::SettingText(*job.serial) : "none") << "\n"
        << "store       " << (job.store.empty() ? "the station's own" : job.store) << "\n";
    for (const job::ChipFileHash& file : job.chipFiles)
        out << "chip file   " << file.name << " (SHA-256 " << file.sha256 << ")\n";
    out << "made        by " << job.madeBy << " at " << job.madeAt << "\n"
        << "signature   " << job::SignatureSummary(checked.signature) << "\n";
}

} // namespace

// Two questions are answered in turn: checked.ok() says whether the check could be made at all,
// and value().ok() whether the job passed it. value() is read only after the first has held. The
// verdict is the checked job's own, not a count of the findings printed.
bool TellJobFindings(const job::JobResult<job::CheckedJob>& checked, std::ostream& err)
{
    if (!checked.ok()) {
        err << "kvw7310-cli: " << checked.text() << "\n";
        return false;
    }
    for (const job::JobFinding& finding : checked.value().findings)
        err << "kvw7310-cli: " << finding.text << "\n";
    return checked.value().ok();
}

int RunJobCheck(const CommandArgs& args, CliContext& context)
{
    auto checked
        = job::CheckJobAtStation(args.operands.front(), context.Folders(args.Value("--folder")), args.Value("--trust"));
    // The job is printed even when it has findings, so the engineer sees what they are about.
    if (checked.ok())
        PrintJob(checked.value(), context.out);
    // This note alone does not change the exit status, which comes from TellJobFindings below.
    if (checked.ok() && checked.value().signature.state == job::SignatureState::NotChecked)
        context.err << "kvw7310-cli: the signature was not checked: give the signer's public key with --trust, or "
                       "as TrustedJobKey= in Production.ini\n";
    // A check that could not be made reaches this call too, with nothing printed before it, and
    // ends in kExitRejected as a failed job does.
    return TellJobFindings(checked, context.err) ? kExitOk : kExitRejected;
}

} // namespace kvw::cli
