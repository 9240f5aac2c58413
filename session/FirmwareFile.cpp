#include "session/FirmwareFile.h"

#include <algorithm>

#include "files/FirmwareImage.h"
#include "files/IntelHex.h"
#include "link/WriterCodes.h"

namespace kvw {

namespace {

constexpr uint8_t kFill = 0xFF;

FirmwareFile FirmwareFailure(FirmwareStatus status, std::string message = {})
{
    return { .status = status, .message = std::move(message), .bytes = {} };
}

} // namespace

// A rejected file only ends this update, never the program.
FirmwareFile ReadFirmwareFile(const std::string& path, const std::string& imageFolder)
{
    FirmwareImage read = ReadFirmwareImage(path, { .limit = kFirmwareLimit, .fill = kFill, .base = {} });
    switch (read.status) {
    case ImageStatus::Loaded:
    case ImageStatus::NoData:
        break;
    case ImageStatus::UnknownKind:
        return FirmwareFailure(FirmwareStatus::UnknownKind);
    case ImageStatus::OutsideChip:
        // No base can be given here: the firmware's addresses are the Writer's own.
        return FirmwareFailure(FirmwareStatus::Refused, HexStatusMessage(HexStatus::SizeExceeded));
    default:
        return FirmwareFailure(FirmwareStatus::Refused, std::move(read.message));
    }
    if (read.kind != FileKind::Binary && !WriteFileBytes(imageFolder + kTempImageName, read.image))
        return FirmwareFailure(FirmwareStatus::Refused, "OPEN " + LowerFileName(path) + " FILE FAIL!");
    read.image.resize(std::min<size_t>(read.image.size(), kFirmwareLimit));
    return { .status = FirmwareStatus::Read, .message = {}, .bytes = std::move(read.image) };
}

} // namespace kvw
