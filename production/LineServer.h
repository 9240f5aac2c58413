#pragma once

#include <memory>
#include <string>

#include "production/SqlConnection.h"
#include "production/StoreResult.h"

namespace kvw::production {

// A session with the line's server the connection string names, or why this build keeps the
// record on the station only. Reaching the server is left to the first statement.
StoreResult<std::unique_ptr<SqlConnection>> ConnectLineServer(const std::string& connectionString);

} // namespace kvw::production
