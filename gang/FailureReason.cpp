#include "gang/FailureReason.h"

#include "link/SerialLink.h"

namespace kvw {

namespace {

std::string OpenFailure(PortOpenStatus status)
{
    switch (status) {
    case PortOpenStatus::NoDevice:
        return "no such device";
    case PortOpenStatus::PermissionDenied:
        return "permission denied on the device";
    case PortOpenStatus::Busy:
        return "the device is in use";
    case PortOpenStatus::NotAComNumber:
        return "the number is outside the COM numbers 1 to 255";
    case PortOpenStatus::Failed:
    case PortOpenStatus::Open:
        break;
    }
    return "the device cannot be opened";
}

} // namespace

std::string ConnectFailureReason(const SerialLink& link)
{
    std::optional<PortOpenStatus> status = link.lastOpenStatus();
    if (status && *status != PortOpenStatus::Open)
        return "connect: " + OpenFailure(*status);
    if (!link.isOpen())
        return "connect: the port is not open or its device has gone";
    return "connect: no answer to the handshake";
}

std::string CommandFailureReason(
    const std::string& command, CommandOutcome outcome, const std::string& logReason, const std::string& lastMessage)
{
    switch (outcome) {
    case CommandOutcome::Skipped:
        return command + ": the commands leave this chip alone";
    case CommandOutcome::NoFile:
        return command + ": no target file is loaded";
    case CommandOutcome::Cancelled:
        return command + ": stopped";
    case CommandOutcome::Passed:
    case CommandOutcome::Failed:
        break;
    }
    if (!logReason.empty())
        return command + ": " + logReason;
    if (!lastMessage.empty())
        return command + ": " + lastMessage;
    return command + ": failed";
}

} // namespace kvw
