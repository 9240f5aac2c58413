#pragma once

namespace kvw {

inline constexpr const char* kProgramVersion = "3.9.0.1000";

} // namespace kvw
