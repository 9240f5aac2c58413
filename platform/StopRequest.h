#pragma once

#include <stop_token>

namespace kvw {

// The stop of the command RunInterruptibly runs now, for StopAsSignalled; nullptr between commands.
void SetRunningStop(std::stop_source* stop);

} // namespace kvw
