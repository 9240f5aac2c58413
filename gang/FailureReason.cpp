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
        return "connect: the line went away";
    return "connect: no answer to the handshake";
}

std::string CommandFailureReason(
    const std::string& command, CommandOutcome outcome, const SerialLink& link, const std::string& lastMessage)
{
    switch (outcome) {
    case CommandOutcome::Skipped:
        return command + ": the commands leave this chip alone";
    case CommandOutcome::NoFile:
        return command + ": no target file is loaded";
    case CommandOutcome::Passed:
    case CommandOutcome::Failed:
        break;
    }
    // A vanished device closes the link: the Writer was unplugged or its line hung up.
    if (!link.isOpen())
        return command + ": the line went away (unplugged?)";
    if (!lastMessage.empty())
        return command + ": " + lastMessage;
    return command + ": the Writer gave a wrong answer or none";
}

} // namespace kvw
