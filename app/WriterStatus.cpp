/*
 * Words the Writer's state for the status bar and works out how a command changes its reach. What
 * the window is doing outranks the reach: while the port is busy or lent, the line does not tell
 * whether the Writer was heard.
 */
#include "app/WriterStatus.h"

namespace kvw {
namespace {

const char* StateText(const WriterStatus& status)
{
    switch (status.activity) {
    case WriterActivity::Busy:
        return "busy";
    case WriterActivity::Lent:
        return "in use by the production window";
    case WriterActivity::Idle:
        break;
    }
    switch (status.reach) {
    case WriterReach::Connected:
        return "connected";
    case WriterReach::StartupFailed:
        return "not connected: the start-up connection failed";
    case WriterReach::NotConnected:
        break;
    }
    return "not connected";
}

} // namespace

std::string DescribeWriter(const WriterStatus& status)
{
    std::string text = "COM" + std::to_string(status.port);
    if (!status.firmwareVersion.empty())
        text += " | firmware " + status.firmwareVersion;
    return text + " | " + StateText(status);
}

WriterReach ReachAfter(WriterReach before, std::optional<bool> heard)
{
    if (!heard)
        return before;
    if (*heard)
        return WriterReach::Connected;
    // Silence turns Connected into NotConnected but leaves StartupFailed as it is, so only an
    // answer clears that.
    return before == WriterReach::StartupFailed ? before : WriterReach::NotConnected;
}

} // namespace kvw
