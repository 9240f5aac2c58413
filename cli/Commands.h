#pragma once

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace kvw::cli {

// Converts an Intel HEX file to its flat binary image.
inline constexpr const char* kHex2BinUsage = "hex2bin INPUT OUTPUT [--fill HH] [--limit BYTES]";
int RunHex2Bin(const std::vector<std::string>& args, CliContext& context);

}  // namespace kvw::cli
