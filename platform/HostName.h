#pragma once

#include <optional>
#include <string>

namespace kvw {

// This computer's name on the network, as UTF-8; nothing when the system cannot tell.
std::optional<std::string> HostName();

} // namespace kvw
