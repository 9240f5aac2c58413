#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/AutoSetNames.h"
#include "files/BufferCommands.h"
#include "job/JobFile.h"
#include "job/JobResult.h"
#include "platform/ProgramFolders.h"
#include "production/SerialSetting.h"

namespace kvw {
class Prompts;
}

namespace kvw::job {

// What the engineer asks a new job to fix.
struct JobRequest {
    std::string jobPath; // NAME.kvwjob
    std::string name; // empty: the job file's stem
    std::string chip; // as the catalogue spells it
    OpenRequest open; // the image and how it loads (no base address: the job keeps none)
    int32_t config = 0;
    AutoSet autoSet;
    std::optional<production::SerialSetting> serial;
    std::string store;
};

// Makes the job and writes it: the chip must be in the catalogue and the image must load for it
// (the reader's message goes to prompts); an image from elsewhere is copied beside the job. The
// chip's information and command files are hashed as they lie in the folders. Nothing is
// written when it fails.
JobResult<JobFile> MakeJob(const JobRequest& request, const ProgramFolders& folders, Prompts& prompts);

} // namespace kvw::job
