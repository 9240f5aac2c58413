#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ProgramFolders.h"

namespace kvw::sim {

// The chip the Writer is set up for, as the program folder describes it: the command files say
// how long each packet is, the information file how large the chip is.
class ChipFolder {
public:
    ChipFolder(std::string folder, std::string chipName);

    // The number of packet bytes the program sends with the command file of suffix; 0 when it
    // sends none (the file is missing, malformed or holds no bytes to send).
    size_t PacketLength(const std::string& suffix) const;

    // The chip's size in bytes from its information file; 64 KB, the whole code space, when
    // the file does not say.
    uint32_t ChipSize() const;

    // The chip the program last had selected (the record file's device name), else the first
    // entry of the catalogue; empty when neither file names one.
    static std::string DefaultChip(const ProgramFolders& folders);

private:
    std::string folder_;
    std::string chipName_;
};

} // namespace kvw::sim
