#pragma once

#include <optional>
#include <string>

#include "job/JobResult.h"
#include "job/SigningKeys.h"

namespace kvw::job {

// Signs the job file's bytes with key into SignaturePath(jobPath), prehashed as minisign signs,
// the trusted comment naming the time and the file as minisign's does.
JobStatus SignJob(const std::string& jobPath, const SecretKey& key);

// The key a station trusts: the one named (--trust), else Production.ini's TrustedJobKey in the
// settings folder, else none. A key named that does not read is a failure: the station would
// otherwise run unsigned jobs.
JobResult<std::optional<PublicKey>> TrustedKey(
    const std::optional<std::string>& named, const std::string& settingsFolder);

} // namespace kvw::job
