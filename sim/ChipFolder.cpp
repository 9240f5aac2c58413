#include "sim/ChipFolder.h"

#include "catalog/Catalog.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "platform/WholeFile.h"
#include "session/CommandFile.h"

namespace kvw::sim {

namespace {

constexpr uint32_t kCodeSpace = 0x10000;

} // namespace

ChipFolder::ChipFolder(std::string folder, std::string chipName)
    : folder_(std::move(folder))
    , chipName_(std::move(chipName))
{
}

size_t ChipFolder::PacketLength(const std::string& suffix) const
{
    CommandFile file = ReadCommandFile(folder_ + chipName_ + suffix);
    if (file.status != CommandFileStatus::Loaded || file.sendCount <= 0)
        return 0;
    return static_cast<size_t>(file.sendCount);
}

uint32_t ChipFolder::ChipSize() const
{
    DeviceInformation information = ReadDeviceInformation(folder_, chipName_);
    bool sized = information.status == InformationStatus::Ok && information.sizeKb > 0;
    return sized ? DeviceSizeBytes(information.sizeKb) : kCodeSpace;
}

std::string ChipFolder::DefaultChip(const ProgramFolders& folders)
{
    if (auto record = ReadWholeFile(folders.settings + kRecordFileName)) {
        std::string name = ParseRecord(*record).items.deviceName;
        if (!name.empty() && name != RecordItems {}.deviceName)
            return name;
    }
    Catalog catalog = ReadCatalog(folders);
    return catalog.entries.empty() ? std::string() : catalog.entries.front();
}

} // namespace kvw::sim
