#include "cli/StopReason.h"

#include <csignal>

#include "platform/Interruption.h"
#include "session/ExchangeResult.h"

namespace kvw::cli {

namespace {

// Windows has no SIGPIPE; the C library's number stands for it there.
#ifdef SIGPIPE
constexpr int kClosedOutput = SIGPIPE;
#else
constexpr int kClosedOutput = 13;
#endif

} // namespace

std::string ShownReason(const std::string& reason)
{
    int signal = StoppingSignal();
    if (reason != kCancelledReason || signal == 0 || signal == SIGINT)
        return reason;
    return "stopped by " + SignalName(signal);
}

void StopIfClosed(const std::ostream& out)
{
    if (!out)
        StopAsSignalled(kClosedOutput);
}

} // namespace kvw::cli
