#include "platform/UserName.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace kvw {

std::optional<std::string> UserName()
{
    DWORD size = 0;
    ::GetUserNameW(nullptr, &size);
    if (size == 0)
        return std::nullopt;
    std::wstring name(size, L'\0');
    if (!::GetUserNameW(name.data(), &size) || size == 0)
        return std::nullopt;
    name.resize(size - 1); // the count took the ending zero in
    return Utf8FromWide(name);
}

} // namespace kvw
