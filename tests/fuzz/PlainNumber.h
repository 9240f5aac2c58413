#pragma once

#include <cstdint>
#include <string_view>

namespace kvw::fuzz {

// The leading decimal number as C's atoi reads it, written out plainly for the readers'
// properties: white space skipped, an optional sign, the digits; wraps in 32 bits.
inline int32_t PlainLeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace kvw::fuzz
