/*
 * Puts one mutex around the calls below and holds it until the wrapped store has returned its
 * result, so a slow call holds up the other callers too.
 */
#include "production/LockedStore.h"

namespace kvw::production {

// Keeps only a reference: the store must outlive this object, and a caller that uses it directly
// goes past the lock.
LockedStore::LockedStore(ProductionStore& store)
    : store_(store)
{
}

StoreStatus LockedStore::Append(const ProductionRow& row)
{
    std::lock_guard lock(mutex_);
    return store_.Append(row);
}

StoreResult<RowPage> LockedStore::Page(const RowFilter& filter, size_t limit)
{
    std::lock_guard lock(mutex_);
    return store_.Page(filter, limit);
}

StoreResult<SerialAllocation> LockedStore::AllocateSerial(const SerialSeries& series)
{
    // std::mutex is not recursive, so the wrapped store must not call back into this object.
    std::lock_guard lock(mutex_);
    return store_.AllocateSerial(series);
}

StoreResult<uint64_t> LockedStore::NextSerial(const SerialSeries& series)
{
    std::lock_guard lock(mutex_);
    return store_.NextSerial(series);
}

StoreStatus LockedStore::Ready()
{
    std::lock_guard lock(mutex_);
    return store_.Ready();
}

} // namespace kvw::production
