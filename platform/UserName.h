#pragma once

#include <optional>
#include <string>

namespace kvw {

// The name of the user the program runs as, as UTF-8; nothing when the system cannot tell.
std::optional<std::string> UserName();

} // namespace kvw
