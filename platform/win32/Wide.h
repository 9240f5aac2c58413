#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvw {

// UTF-8 inside the program, UTF-16 at the Windows API. nullopt for text that is not valid in
// its encoding, which no Windows name can hold.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
std::optional<std::string> Utf8FromWide(std::wstring_view text);

} // namespace kvw
