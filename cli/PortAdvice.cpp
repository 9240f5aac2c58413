#include "cli/PortAdvice.h"

#include <optional>

#include "link/SerialLink.h"

namespace kvw::cli {

void ExplainRefusedPort(const SerialLink& link, int port, std::ostream& err)
{
    std::optional<PortOpenStatus> status = link.lastOpenStatus();
    if (status == PortOpenStatus::PermissionDenied)
        err << "kvw7310-cli: COM" << (port & 0xFF)
            << ": permission denied (is this account in the group that owns the device, such as dialout?)\n";
    else if (status == PortOpenStatus::Busy)
        err << "kvw7310-cli: COM" << (port & 0xFF) << ": in use by another program\n";
}

} // namespace kvw::cli
