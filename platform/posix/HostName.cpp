#include "platform/HostName.h"

#include <unistd.h>

#include <array>

namespace kvw {

std::optional<std::string> HostName()
{
    // One more byte than the call may fill, so a truncated name still ends.
    std::array<char, 256> name {};
    if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0')
        return std::nullopt;
    return std::string(name.data());
}

} // namespace kvw
