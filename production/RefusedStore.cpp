/*
 * Answers the calls of the store interface with one Refused failure, built from the reason given
 * at construction. Arguments are ignored and no state changes, so the base class's EachRow and
 * Rows fail as well, at their first Page, before any row is visited.
 */
#include "production/RefusedStore.h"

#include <utility>

namespace kvw::production {

RefusedStore::RefusedStore(std::string reason)
    : reason_(std::move(reason))
{
}

StoreStatus RefusedStore::Append(const ProductionRow&)
{
    return StoreStatus::Failure(StoreFailure::Refused, reason_);
}

StoreResult<RowPage> RefusedStore::Page(const RowFilter&, size_t)
{
    return StoreResult<RowPage>::Failure(StoreFailure::Refused, reason_);
}

StoreResult<SerialAllocation> RefusedStore::AllocateSerial(const SerialSeries&)
{
    return StoreResult<SerialAllocation>::Failure(StoreFailure::Refused, reason_);
}

StoreResult<uint64_t> RefusedStore::NextSerial(const SerialSeries&)
{
    return StoreResult<uint64_t>::Failure(StoreFailure::Refused, reason_);
}

StoreStatus RefusedStore::Ready()
{
    return StoreStatus::Failure(StoreFailure::Refused, reason_);
}

} // namespace kvw::production
