#pragma once

#include <optional>
#include <string>

#include "production/SerialSetting.h"

namespace kvw::production {

inline constexpr const char* kSettingsFileName = "Production.ini";

// The desktop program's production settings, kept in Production.ini in the program's folder
// beside the record file: the line's server, the serial number setting and the public key of
// the signed jobs the station runs.
struct ProductionSettings {
    std::string store; // empty: the station works alone
    std::optional<SerialSetting> serial;
    std::string trustedJobKey; // a minisign public key file; empty: jobs need no signature

    bool operator==(const ProductionSettings&) const = default;
};

// What the folder's file says; a missing file or a line that does not read gives the defaults.
ProductionSettings ReadProductionSettings(const std::string& folder);

// False when the file could not be written.
bool WriteProductionSettings(const std::string& folder, const ProductionSettings& settings);

} // namespace kvw::production
