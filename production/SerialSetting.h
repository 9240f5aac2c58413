#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "production/SerialFormat.h"
#include "production/SerialSeries.h"

namespace kvw::production {

// Where and how each chip gets its serial number.
struct SerialSetting {
    uint32_t address = 0;
    int width = 4;
    SerialFormat format = SerialFormat::LittleEndian;
    uint64_t start = 1;
    uint64_t step = 1;

    bool operator==(const SerialSetting&) const = default;
};

// ADDRESS:WIDTH:FORMAT:START[:STEP], ADDRESS and START decimal or 0x hexadecimal; the setting or
// what is wrong with the text.
std::variant<SerialSetting, std::string> ParseSerialSetting(const std::string& text);

// The setting as the command line writes it, with the addresses in hexadecimal.
std::string SettingText(const SerialSetting& setting);

// The series the setting draws from on chip: every station that stamps that chip at that
// address and width shares it, whatever format, start or step it asks.
SerialSeries SeriesOf(const SerialSetting& setting, const std::string& chip);

// The largest number the setting can stamp and its store can count past.
uint64_t LastSerial(const SerialSetting& setting);

} // namespace kvw::production
