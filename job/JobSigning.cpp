/*
 * Signs a job file as it lies on disk: the bytes are read once, tried with ParseJob, and then
 * signed and not a text rebuilt from the parsed job. Even a change of spacing or of a comment in
 * the job therefore breaks the signature.
 */
#include "job/JobSigning.h"

#include <chrono>
#include <filesystem>

#include "job/JobCheck.h"
#include "job/JobFile.h"
#include "job/JobSignature.h"
#include "platform/FilePath.h"
#include "platform/WholeFile.h"

namespace kvw::job {

JobStatus SignJob(const std::string& jobPath, const SecretKey& key)
{
    std::optional<std::string> bytes = ReadWholeFile(jobPath);
    if (!bytes)
        return JobStatus::Failure(JobFailure::CannotRead, "cannot read the job " + jobPath);
    // A signature vouches for a job; a file that is none gets no signature.
    if (JobResult<JobFile> job = ParseJob(*bytes); !job.ok())
        return JobStatus::Failure(job.kind(), jobPath + ": " + job.text());
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time is in whole seconds since the Unix epoch, with tabs between the parts. Only the
    // file's name goes in, so the job's folder does not become part of the signed comment.
    const std::string comment
        = "timestamp:" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count())
        + "\tfile:" + Utf8FromPath(PathFromUtf8(jobPath).filename()) + "\thashed";
    const std::string signaturePath = SignaturePath(jobPath);
    if (!ReplaceWholeFile(signaturePath, SignatureText(key, *bytes, comment)))
        return JobStatus::Failure(JobFailure::CannotWrite, "cannot write the signature " + signaturePath);
    return JobOk();
}

} // namespace kvw::job
