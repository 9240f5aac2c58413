#pragma once

#include <optional>
#include <string>

#include "job/JobCheck.h"
#include "job/JobResult.h"
#include "job/SigningKeys.h"
#include "platform/ProgramFolders.h"

namespace kvw::job {

// The key a station trusts: the one named (--trust), else Production.ini's TrustedJobKey in the
// settings folder, else none. A key named that does not read is a failure: the station would
// otherwise run unsigned jobs.
JobResult<std::optional<PublicKey>> TrustedKey(
    const std::optional<std::string>& named, const std::string& settingsFolder);

// The job checked as this station runs it: against the key it trusts (TrustedKey). A failure
// when the key or the job cannot be read; each mismatch is a finding of the checked job.
JobResult<CheckedJob> CheckJobAtStation(
    const std::string& jobPath, const ProgramFolders& folders, const std::optional<std::string>& namedKey);

// What a station tells of the signature: "not signed", "signed by key ..., verified", or that it
// was not checked for want of a trusted key.
std::string SignatureSummary(const SignatureReport& signature);

} // namespace kvw::job
