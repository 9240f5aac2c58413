/*
 * Checks that a serial number's bytes lie inside the data to be programmed or inside the chip, and
 * lays them over the image. The checks return a message, empty when there is no objection;
 * StampOverlay does not call them.
 */
#include "production/SerialStamp.h"

#include <algorithm>

#include "document/SysDoc.h"

namespace kvw::production {

std::string StampProblem(const SerialSetting& setting, const SysDoc& doc)
{
    if (doc.settings->deviceSize == 0 || doc.settings->bufferSize == 0)
        return "no target file is loaded to stamp the serial number into";
    // The last address sent, itself included: an end of 0x1FFF on a device of 0x1000 bytes gives
    // 0xFFF. The size is not zero here, so the subtraction cannot wrap.
    uint64_t lastSent = std::min<uint64_t>(doc.settings->bufferEndAddress, doc.settings->deviceSize - 1u);
    // Added in 64 bits, so an address near the top of 32 bits does not wrap to a small one.
    uint64_t lastStamped = uint64_t { setting.address } + static_cast<uint64_t>(setting.width) - 1;
    if (lastStamped > lastSent)
        return "the serial number at " + HexText(setting.address) + ".." + HexText(lastStamped)
            + " lies outside the data programmed (0x0.." + HexText(lastSent) + ")";
    return {};
}

std::string ChipRangeProblem(const SerialSetting& setting, const std::string& chipName, uint32_t chipSize)
{
    uint64_t lastStamped = uint64_t { setting.address } + static_cast<uint64_t>(setting.width) - 1;
    if (chipSize == 0 || lastStamped < chipSize)
        return {};
    return "the serial number at " + HexText(setting.address) + ".." + HexText(lastStamped) + " lies outside the chip "
        + chipName + " (0x0.." + HexText(chipSize - 1u) + ")";
}

std::optional<ImageOverlay> StampOverlay(const SerialSetting& setting, uint64_t number, const SysDoc& doc)
{
    auto bytes = EncodeSerial(number, setting.width, setting.format);
    if (!bytes)
        return std::nullopt;
    return OverlayOnImage(doc.image(), setting.address, std::move(*bytes));
}

} // namespace kvw::production
