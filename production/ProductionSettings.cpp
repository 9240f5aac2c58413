/*
 * Keeps the settings as lines of key and value in one small text file. Reading starts from the
 * defaults and lets a recognised line overwrite its own field, so the order of the lines is free
 * and a repeated key ends with its last readable value. Writing builds the file anew from the
 * struct, so lines with other keys are lost.
 */
#include "production/ProductionSettings.h"

#include <fstream>
#include <variant>

#include "platform/FilePath.h"
#include "production/StoreSecrets.h"

namespace kvw::production {

namespace {

constexpr const char* kStoreKey = "Store=";
constexpr const char* kSerialKey = "Serial=";
constexpr const char* kTrustedJobKey = "TrustedJobKey=";

} // namespace

ProductionSettings ReadProductionSettings(const std::string& folder)
{
    ProductionSettings settings;
    // The name is appended as it stands, so folder must end in its separator.
    std::ifstream in(PathFromUtf8(folder + kSettingsFileName));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(kStoreKey)) {
            settings.store = line.substr(std::string(kStoreKey).size());
        } else if (line.starts_with(kSerialKey)) {
            // A value that does not parse leaves the field as it was.
            auto serial = ParseSerialSetting(line.substr(std::string(kSerialKey).size()));
            if (auto* setting = std::get_if<SerialSetting>(&serial))
                settings.serial = *setting;
        } else if (line.starts_with(kTrustedJobKey)) {
            settings.trustedJobKey = line.substr(std::string(kTrustedJobKey).size());
        }
    }
    return settings;
}

bool WriteProductionSettings(const std::string& folder, const ProductionSettings& settings)
{
    std::ofstream out(PathFromUtf8(folder + kSettingsFileName), std::ios::trunc);
    // The server's password stays in libpq's own places, never in our file.
    out << kStoreKey << WithoutPassword(settings.store) << "\n";
    if (settings.serial)
        out << kSerialKey << SettingText(*settings.serial) << "\n";
    if (!settings.trustedJobKey.empty())
        out << kTrustedJobKey << settings.trustedJobKey << "\n";
    out.flush();
    // Buffered text can fail as late as the flush, so the stream is tested after it; a failed open
    // gives false here too.
    return static_cast<bool>(out);
}

} // namespace kvw::production
