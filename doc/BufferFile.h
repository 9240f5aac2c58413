#pragma once

#include "platform/LockedFile.h"

namespace kvw {

// The buffer image BufferData.bin: a raw file in which offset a is chip address a. Held open,
// and locked against a second copy of the program, for the document's whole life.
class BufferFile final : public LockedFile { };

} // namespace kvw
