#pragma once

#include "catalog/TargetSelection.h"
#include "job/JobCheck.h"
#include "job/JobResult.h"

namespace kvw {
class Prompts;
class SysDoc;
} // namespace kvw

namespace kvw::job {

// Puts a checked job into the document as the dialogs would: selects its chip, opens its image
// as it fixes (address and fill), sets its configuration value and its auto run. ImageRefused
// when the image does not load (the reader's message goes to prompts), UnknownChip when the
// catalogue no longer lists the chip, CannotRead when the buffer cannot take the image.
JobStatus LoadJob(SysDoc& doc, const CheckedJob& checked, Prompts& prompts, BoardAdvice advice = BoardAdvice::Given);

} // namespace kvw::job
