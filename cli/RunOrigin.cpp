/*
 * A job takes precedence over an opened file; a file that yields no hash leaves imageSha256 empty.
 */
#include "cli/RunOrigin.h"

#include "job/Sha256.h"

namespace kvw::cli {

production::RowOrigin OriginOf(const HeadlessOptions& options)
{
    if (options.job)
        return { options.job->job.name, options.job->jobSha256, options.job->job.imageSha256 };
    if (options.open)
        return { .imageSha256 = job::FileSha256(options.open->path).value_or("") };
    return {};
}

} // namespace kvw::cli
