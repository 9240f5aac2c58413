#pragma once

#include "platform/LockedFile.h"

#include "document/ImageSource.h"

namespace kvw {

// The buffer image BufferData.bin: a raw file in which offset a is chip address a. Held open,
// and locked against a second copy of the program, for the document's whole life.
class BufferFile final : public LockedFile, public ImageSource {
public:
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override { return LockedFile::ReadAt(offset, out); }
};

} // namespace kvw
