/*
 * Converts between UTF-8 and UTF-16 in two passes, one that measures and one that fills a string
 * of that size.
 */
#include "platform/win32/Wide.h"

#include <windows.h>

namespace kvw {

std::optional<std::wstring> WideFromUtf8(std::string_view text)
{
    // The API refuses a length of 0, which would make valid empty text look like an error.
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // As the size is given, no ending zero is counted: the two bytes C3 A9 give a length of 1.
    int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::string> Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace kvw
