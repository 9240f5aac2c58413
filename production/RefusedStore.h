#pragma once

#include <string>

#include "production/ProductionStore.h"

namespace kvw::production {

// A store that cannot be used at all: every call fails with the one reason, so whatever asks
// hears why and nothing is recorded elsewhere instead.
class RefusedStore : public ProductionStore {
public:
    explicit RefusedStore(std::string reason);

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<RowPage> Page(const RowFilter& filter, size_t limit) override;
    StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;
    StoreStatus Ready() override;
    StoreStatus Refusal() const override { return StoreStatus::Failure(StoreFailure::Refused, reason_); }

private:
    std::string reason_;
};

} // namespace kvw::production
