#include "platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace kvw {

// The account's name, not $USER, which a shell lets anyone set.
std::optional<std::string> UserName()
{
    long bound = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bound > 0 ? static_cast<size_t>(bound) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::nullopt;
    return std::string(found->pw_name);
}

} // namespace kvw
