#pragma once

#include <optional>
#include <ostream>

#include "platform/SerialPort.h"

namespace kvw::cli {

// The Writer's own messages stay as they are; this only says why the port would not open.
void ExplainRefusedPort(std::optional<PortOpenStatus> status, int port, std::ostream& err);

} // namespace kvw::cli
