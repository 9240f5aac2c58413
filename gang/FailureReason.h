#pragma once

#include <optional>
#include <string>

#include "app/ConnectDecision.h"
#include "link/SerialLink.h"
#include "ops/Outcome.h"

namespace kvw {

// Why the handshake found no Writer: the port's opening, then the connection's outcome.
std::string ConnectFailureReason(const ConnectOutcome& connected, std::optional<PortOpenStatus> opened);

// Why command ended in outcome: "program: the Writer answered 0x00 for the final status".
std::string CommandFailureReason(const std::string& command, const Outcome& outcome);

} // namespace kvw
