#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

namespace kvw {

// Only the first 500 bytes of the catalogue and of an information file count.
inline constexpr size_t kCatalogFileLimit = 500;

inline constexpr const char* kCatalogFileName = "DEV_SORT.sav";

enum class CatalogStatus { Ok, CannotOpen, LoadStatusError };

struct Catalog {
    CatalogStatus status = CatalogStatus::CannotOpen;
    std::vector<std::string> entries; // in the order the chip list shows them
};

// The catalogue text as read in text mode: one "NAME;" line per chip and an "end;" line, each
// ended by a line feed. The line feeds decide how many entries are read; the entries stay even
// when the end mark is not where they put it.
Catalog ParseCatalog(std::string_view text);

// Reads folder + "DEV_SORT.sav"; folder ends in '/'.
Catalog ReadCatalog(const std::string& folder);

// The installation's catalogue with the user's chips added, in list order: a chip in both is
// listed once. A user without a catalogue of their own adds nothing.
Catalog ReadCatalog(const ProgramFolders& folders);

enum class InformationStatus {
    Ok,
    CannotOpen,
    SizeOutOfRange, // the stated size is not a chip the Writer can address
};

struct DeviceInformation {
    InformationStatus status = InformationStatus::CannotOpen;
    std::string text; // shown as it stands, line breaks included
    int32_t sizeKb = 0; // the number the text begins with
};

DeviceInformation ParseDeviceInformation(std::string_view fileText);

// Reads folder + name + ".inf".
DeviceInformation ReadDeviceInformation(const std::string& folder, const std::string& name);

// Reads the chip's information file from the folder that holds its files.
DeviceInformation ReadDeviceInformation(const ProgramFolders& folders, const std::string& name);

// The deviceSize a confirmed selection stores: 0 for a size the Writer cannot address.
uint32_t DeviceSizeBytes(int32_t sizeKb);

// The warning for a catalogue or information file that could not be used; none when Ok.
std::optional<Message> CatalogWarning(CatalogStatus status);
std::optional<Message> InformationWarning(InformationStatus status);

// Which adaptor board a confirmed chip needs, for the chips that need a particular one.
std::optional<Message> AdaptorBoardAdvice(std::string_view deviceName);

} // namespace kvw
