#include "job/JobSigning.h"

#include <chrono>
#include <filesystem>

#include "job/JobCheck.h"
#include "job/JobSignature.h"
#include "platform/FilePath.h"
#include "platform/WholeFile.h"
#include "production/ProductionSettings.h"

namespace kvw::job {

JobStatus SignJob(const std::string& jobPath, const SecretKey& key)
{
    std::optional<std::string> bytes = ReadWholeFile(jobPath);
    if (!bytes)
        return JobStatus::Failure(JobFailure::CannotRead, "cannot read the job " + jobPath);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string comment
        = "timestamp:" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count())
        + "\tfile:" + Utf8FromPath(PathFromUtf8(jobPath).filename()) + "\thashed";
    const std::string signaturePath = SignaturePath(jobPath);
    if (!ReplaceWholeFile(signaturePath, SignatureText(key, *bytes, comment)))
        return JobStatus::Failure(JobFailure::CannotWrite, "cannot write the signature " + signaturePath);
    return JobOk();
}

JobResult<std::optional<PublicKey>> TrustedKey(
    const std::optional<std::string>& named, const std::string& settingsFolder)
{
    const std::string path = named ? *named : production::ReadProductionSettings(settingsFolder).trustedJobKey;
    if (path.empty())
        return std::optional<PublicKey>();
    JobResult<PublicKey> key = ReadPublicKey(path);
    if (!key.ok())
        return JobResult<std::optional<PublicKey>>::FailureOf(key);
    return std::optional(key.value());
}

} // namespace kvw::job
