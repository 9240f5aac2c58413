#pragma once

#include <cstdint>

#include "platform/Prompts.h"

namespace kvw {

// The largest chip the Writer can address: the program packet carries the last address in
// 24 bits, and every block count of the other packets and of the progress bar fits in 16.
inline constexpr uint32_t kLargestChipSize = 1u << 24;

// A size outside this range comes from a malformed information file or record; nothing is
// allocated or sent for it.
constexpr bool IsAddressableChipSize(int64_t bytes)
{
    return bytes > 0 && bytes <= int64_t { kLargestChipSize };
}

// The warning for an information file that is missing or states a size the Writer cannot address.
inline Message DeviceInformationWarning()
{
    return {
        .text = "System can't find device information ", .caption = kCaptionWarning, .icon = MessageIcon::Information
    };
}

} // namespace kvw
