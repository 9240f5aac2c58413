/*
 * Turns a failed connection or command into a one-line reason that begins with the step that
 * failed. Specific causes are tested first, and a general text covers the rest.
 */
#include "gang/FailureReason.h"

namespace kvw {

namespace {

std::string OpenFailure(PortOpenStatus status)
{
    // Failed and Open have no text of their own and leave the switch for the general one.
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

std::string ConnectFailureReason(const ConnectOutcome& connected, std::optional<PortOpenStatus> opened)
{
    // A failed opening outranks the handshake's outcome; with no status, or Open, the outcome
    // decides.
    if (opened && *opened != PortOpenStatus::Open)
        return "connect: " + OpenFailure(*opened);
    if (connected.outcome.exchange.kind == Failure::LineGone)
        return "connect: the port is not open or its device has gone";
    return "connect: no answer to the handshake";
}

std::string CommandFailureReason(const std::string& command, const Outcome& outcome)
{
    // Tested before the cause, so a cancelled command reads as stopped whatever cause it carries.
    if (outcome.cancelled())
        return command + ": stopped";
    switch (outcome.cause) {
    case Cause::NoFile:
        return command + ": no target file is loaded";
    case Cause::Refused:
        return command + " refused: " + Reason(outcome);
    default:
        return command + ": " + Reason(outcome);
    }
}

} // namespace kvw
