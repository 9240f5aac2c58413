#include "platform/HostName.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace kvw {

// The DNS host name, as gethostname gives it on POSIX (not the NetBIOS name, which is
// upper-case and cut to 15 characters).
std::optional<std::string> HostName()
{
    DWORD size = 0;
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0)
        return std::nullopt;
    std::wstring name(size, L'\0');
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size) || size == 0)
        return std::nullopt;
    name.resize(size);
    return Utf8FromWide(name);
}

} // namespace kvw
