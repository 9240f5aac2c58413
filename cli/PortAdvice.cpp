#include "cli/PortAdvice.h"

#include "platform/UsbAccess.h"

namespace kvw::cli {

// A missing device is told by the connection's own message already.
void ExplainRefusedPort(std::optional<PortOpenStatus> status, int port, std::ostream& err)
{
    if (status == PortOpenStatus::PermissionDenied || status == PortOpenStatus::Busy)
        err << "kvw7310-cli: COM" << (port & 0xFF) << ": " << UsbAccess::Probe().Refusal(*status) << "\n";
}

} // namespace kvw::cli
