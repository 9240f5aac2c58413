#pragma once

#include <mutex>

#include "production/ProductionStore.h"

namespace kvw::production {

// Lets one caller at a time through to another store, whose connections are not for several
// threads at once (a transaction of one would take in the statements of another). The Writers
// of a gang share a station's own database through it: one lock around the store, rather than a
// connection per Writer, so a number's transaction is never interleaved; a call to the station's
// disk is short beside programming a chip. Never for a store that waits on the network.
class LockedStore : public ProductionStore {
public:
    explicit LockedStore(ProductionStore& store);

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<RowPage> Page(const RowFilter& filter, size_t limit) override;
    StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;
    StoreStatus Ready() override;
    StoreStatus Refusal() const override { return store_.Refusal(); } // fixed when the store is made

private:
    ProductionStore& store_;
    std::mutex mutex_;
};

} // namespace kvw::production
