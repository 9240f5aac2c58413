#pragma once

#include <string>

#include "ops/OperationCommand.h"

namespace kvw {

class SerialLink;

// Why the handshake found no Writer on link.
std::string ConnectFailureReason(const SerialLink& link);

// Why command ended in outcome. logReason is the reason beside its FAIL line, lastMessage the
// last thing the session told the user while it ran; the first that is there says why.
std::string CommandFailureReason(
    const std::string& command, CommandOutcome outcome, const std::string& logReason, const std::string& lastMessage);

} // namespace kvw
