#pragma once

#include <functional>

#include "production/SqlConnection.h"

namespace kvw::production {

// Runs work in one transaction: committed when it succeeds, rolled back otherwise. A SQLite
// transaction takes the write lock at once, so that two connections never both read a counter
// before either moves it.
StoreStatus InTransaction(SqlConnection& connection, const std::function<StoreStatus()>& work);

} // namespace kvw::production
