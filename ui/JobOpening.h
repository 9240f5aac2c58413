#pragma once

#include <optional>
#include <string>

#include "job/JobCheck.h"
#include "platform/ProgramFolders.h"

namespace kvw {
class Prompts;
class SysDoc;
} // namespace kvw

namespace kvw::ui {

// The job at path checked as this station runs jobs (against Production.ini's TrustedJobKey),
// then loaded into doc as the dialogs would; nothing, with every reason told through prompts,
// when it cannot be read, does not check or does not load.
std::optional<job::CheckedJob> OpenJobFile(const std::string& path, SysDoc& doc, Prompts& prompts);

// Checked again before a start: why the job opened no longer holds (its file, its image, the
// chip's files or its signature are not as they were), or nothing when it still does.
std::optional<std::string> WhyJobNoLongerHolds(const job::CheckedJob& opened, const ProgramFolders& folders);

} // namespace kvw::ui
