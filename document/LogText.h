#pragma once

#include <span>
#include <string>

#include "document/TextSegment.h"

namespace kvw {

// Log lines as text: one line each as the log shows it, a reason beside it after a tab
// ("Program =>FAIL<tab>reason: no answer from the Writer ...").
std::string LogText(std::span<const TextSegment> lines);

// Writes the log lines to a text file at path; false when it cannot be written.
[[nodiscard]] bool SaveLogText(const std::string& path, std::span<const TextSegment> lines);

} // namespace kvw
