#pragma once

#include <string>

#include "job/JobResult.h"
#include "job/SigningKeys.h"

namespace kvw::job {

// Signs the job file's bytes, when they read as a job, with key into SignaturePath(jobPath),
// prehashed as minisign signs, the trusted comment naming the time and the file as minisign's does.
JobStatus SignJob(const std::string& jobPath, const SecretKey& key);

} // namespace kvw::job
