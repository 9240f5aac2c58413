#pragma once

#include <string>

#include "ops/OperationCommand.h"

namespace kvw {

class SerialLink;

// Why the handshake found no Writer on link.
std::string ConnectFailureReason(const SerialLink& link);

// Why command ended in outcome; lastMessage is the last thing the Writer's session told the user.
std::string CommandFailureReason(
    const std::string& command, CommandOutcome outcome, const SerialLink& link, const std::string& lastMessage);

} // namespace kvw
