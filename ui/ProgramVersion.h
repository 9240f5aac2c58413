#pragma once

#include "app/ProgramVersion.h"

namespace kvw::ui {

inline constexpr const char* kTitleFormat = "KVW7310  %1"; // two spaces before the version

} // namespace kvw::ui
