#pragma once

namespace kvw::ui {

inline constexpr const char* kProgramVersion = "3.9.0.1000";
inline constexpr const char* kTitleFormat = "KVW7310  %1"; // two spaces before the version

} // namespace kvw::ui
