#include "session/FirmwareFile.h"

#include <algorithm>

#include "files/ChosenFile.h"
#include "link/WriterCodes.h"

namespace kvw {

namespace {

constexpr uint8_t kHexFill = 0xFF;

FirmwareFile Failure(FirmwareStatus status, HexStatus hexStatus = HexStatus::Ok)
{
    return { .status = status, .hexStatus = hexStatus, .bytes = {} };
}

FirmwareFile ReadBinary(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadFilePrefix(path, kFirmwareLimit);
    if (!bytes)
        return Failure(FirmwareStatus::CannotOpen);
    return { .status = FirmwareStatus::Read, .hexStatus = HexStatus::Ok, .bytes = std::move(*bytes) };
}

// A rejected HEX file only ends this update, never the program.
FirmwareFile ReadHex(const std::string& path, const std::string& imageFolder)
{
    HexImage converted = IntelHexFileToImage(path, kFirmwareLimit, kHexFill);
    if (converted.status == HexStatus::Unreadable)
        return Failure(FirmwareStatus::CannotOpen);
    if (converted.status != HexStatus::Ok)
        return Failure(FirmwareStatus::BadHex, converted.status);
    if (!WriteFileBytes(imageFolder + kTempImageName, converted.image))
        return Failure(FirmwareStatus::CannotOpen);
    converted.image.resize(std::min<size_t>(converted.image.size(), kFirmwareLimit));
    return { .status = FirmwareStatus::Read, .hexStatus = HexStatus::Ok, .bytes = std::move(converted.image) };
}

} // namespace

FirmwareFile ReadFirmwareFile(const std::string& path, const std::string& imageFolder)
{
    switch (KindOf(LowerFileName(path))) {
    case FileKind::Binary:
        return ReadBinary(path);
    case FileKind::IntelHex:
        return ReadHex(path, imageFolder);
    case FileKind::Unknown:
        break;
    }
    return Failure(FirmwareStatus::UnknownKind);
}

} // namespace kvw
