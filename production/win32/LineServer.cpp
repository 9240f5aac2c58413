#include "production/LineServer.h"

namespace kvw::production {

// The Windows build has no PostgreSQL client library, so a line's server is refused rather than
// the rows kept where nobody asked for them.
StoreResult<std::unique_ptr<SqlConnection>> ConnectLineServer(const std::string&)
{
    return StoreResult<std::unique_ptr<SqlConnection>>::Failure(StoreFailure::Refused,
        "the Windows build keeps the production record on this station only, in its Production.db; "
        "leave the production store empty (--store, KVW_PRODUCTION_STORE, the Production Report window)");
}

} // namespace kvw::production
