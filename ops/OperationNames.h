#pragma once

#include <optional>
#include <string>

#include "ops/OperationCommand.h"

namespace kvw {

// The short name of each chip operation, as the command line takes it and the production record
// keeps it: erase, blank, program, verify, security, transfer, read.
const char* OperationName(Operation operation);
std::optional<Operation> OperationNamed(const std::string& name);

} // namespace kvw
