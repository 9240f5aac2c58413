#pragma once

#include <optional>
#include <string>

#include "files/BufferCommands.h"

namespace kvw {

// How the buffer is filled before a file is placed in it, by the words the command line uses:
// zero, full, keep.
std::optional<BufferFill> BufferFillNamed(const std::string& name);
std::string BufferFillName(BufferFill fill);

} // namespace kvw
