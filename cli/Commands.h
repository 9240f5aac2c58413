#pragma once

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace kvw::cli {

}  // namespace kvw::cli
