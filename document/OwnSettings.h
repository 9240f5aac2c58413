#pragma once

#include <string>
#include <string_view>

namespace kvw {

// Settings of our own, beside Sys_Record.INI in a file of their own so that the record keeps
// its format. One "Name=value" line each; a missing file, line or value keeps the default.
struct OwnSettings {
    static constexpr const char* kFileName = "Sys_Settings.INI";

    bool compareInAutoRun = false; // the auto run compares the chip with the buffer after verify

    bool operator==(const OwnSettings&) const = default;
};

OwnSettings ParseOwnSettings(std::string_view text);
std::string FormatOwnSettings(const OwnSettings& settings);

} // namespace kvw
