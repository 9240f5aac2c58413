#pragma once

#include <string>

#include "production/Outbox.h"
#include "production/ProductionStore.h"

namespace kvw::production {

// The record of a line of stations: rows go to the station's outbox first and on to the line's
// server as soon as it answers, each exactly once (the server keeps the first row of an id);
// serial numbers come from the server alone, so that they are unique across the line.
class LineStore : public ProductionStore {
public:
    // whenUnusable: how to recover when the outbox cannot be used.
    LineStore(ProductionStore& server, Outbox& outbox, std::string whenUnusable);

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<std::vector<ProductionRow>> Rows(const RowFilter& filter) override;
    StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;
    StoreStatus Ready() override;

    // Sends the waiting rows, oldest first, until the server refuses one.
    StoreStatus SendWaiting();
    // Why the last sending stopped short; empty when it sent every row.
    const std::string& lastSendProblem() const { return lastSendProblem_; }

private:
    StoreStatus SendAll();

    ProductionStore& server_;
    Outbox& outbox_;
    std::string whenUnusable_;
    std::string lastSendProblem_;
};

} // namespace kvw::production
