/*
 * Reads a port text as a device path when it begins with a slash, else as a decimal number after
 * an optional COM or com.
 */
#include "gang/PortChoice.h"

#include <charconv>

namespace kvw {

std::optional<PortChoice> ParsePortChoice(const std::string& text)
{
    if (text.starts_with('/'))
        return PortChoice { .comNumber = std::nullopt, .devicePath = text };
    std::string_view digits = text;
    if (digits.size() > 3 && (digits.substr(0, 3) == "COM" || digits.substr(0, 3) == "com"))
        digits.remove_prefix(3);
    int32_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // "3x" and an overflowing number fail, but "-3" gives -3: the range is left to the caller.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return PortChoice { .comNumber = number, .devicePath = {} };
}

} // namespace kvw
