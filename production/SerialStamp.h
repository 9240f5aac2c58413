#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "production/SerialSetting.h"
#include "session/ImageOverlay.h"

namespace kvw {
class SysDoc;
}

namespace kvw::production {

// Why the setting cannot stamp the document's loaded file: the number must lie inside the data
// that program sends (from 0 to the file's end address, within the chip). Empty when it can.
std::string StampProblem(const SerialSetting& setting, const SysDoc& doc);

// Why the setting's bytes do not lie inside a chip of chipSize bytes, naming the chip's range;
// empty when they do, or when no chip size is known (0).
std::string ChipRangeProblem(const SerialSetting& setting, const std::string& chipName, uint32_t chipSize);

// The number's bytes laid over the document's image, or nothing when they do not fit.
std::optional<ImageOverlay> StampOverlay(const SerialSetting& setting, uint64_t number, const SysDoc& doc);

} // namespace kvw::production
