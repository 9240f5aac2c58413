/*
 * Reads and writes the settings text, passing over whatever it does not recognise.
 */
#include "document/OwnSettings.h"

namespace kvw {

namespace {

constexpr std::string_view kCompareInAutoRun = "Auto Compare";

} // namespace

OwnSettings ParseOwnSettings(std::string_view text)
{
    OwnSettings settings;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; text is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.substr(0, equals) != kCompareInAutoRun)
            continue;
        std::string_view value = line.substr(equals + 1);
        // Another value, such as "yes", changes nothing, so an earlier valid line still holds; of
        // several valid lines the last wins.
        if (value == "0" || value == "1")
            settings.compareInAutoRun = value == "1";
    }
    return settings;
}

std::string FormatOwnSettings(const OwnSettings& settings)
{
    return std::string(kCompareInAutoRun) + "=" + (settings.compareInAutoRun ? "1" : "0") + "\n";
}

} // namespace kvw
