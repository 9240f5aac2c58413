#pragma once

#include <string>

namespace kvw::production {

// A random version-4 UUID: unique across stations without asking anyone.
std::string NewRowId();

} // namespace kvw::production
