#pragma once

#include <string>

#include "catalog/Catalog.h"

namespace kvw {

class SysDoc;

enum class BoardAdvice { Given, Withheld };

// A confirmed Select IC: stores the chip's name, information and size, gives the adaptor-board
// advice the chip needs (unless withheld, for a quiet script) and refreshes the views.
void ConfirmTarget(SysDoc& doc, const std::string& name, const DeviceInformation& information, Prompts& prompts,
    BoardAdvice advice = BoardAdvice::Given);

// Selection by name, as a script makes it: false when the catalogue does not list the chip.
// A missing information file is told as the dialog tells it, and the chip is still selected.
bool SelectTarget(SysDoc& doc, const std::string& name, Prompts& prompts, BoardAdvice advice = BoardAdvice::Given);

} // namespace kvw
