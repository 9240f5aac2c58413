#pragma once

#include <cstdint>

#include "document/OwnSettings.h"
#include "document/RecordFile.h"

namespace kvw {

// What the record carries and the device panel shows: the record's items, our own settings
// written beside them, and the auto run's counters, which are shown but never written.
struct SettingValues : RecordItems {
    OwnSettings ownSettings;
    int32_t passCount = 0;
    int32_t failCount = 0;

    bool operator==(const SettingValues&) const = default;
};

} // namespace kvw
