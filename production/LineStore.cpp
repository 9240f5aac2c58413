#include "production/LineStore.h"

namespace kvw::production {

LineStore::LineStore(ProductionStore& server, Outbox& outbox, std::string whenUnusable)
    : server_(server)
    , outbox_(outbox)
    , whenUnusable_(std::move(whenUnusable))
{
}

StoreStatus LineStore::Append(const ProductionRow& row)
{
    StoreStatus kept = outbox_.Keep(row);
    if (!kept.ok())
        return server_.Append(row); // the station's disk failed: the server alone has to do
    (void)SendWaiting(); // a server that is down gets the row later
    return StoreOk();
}

StoreResult<std::vector<ProductionRow>> LineStore::Rows(const RowFilter& filter)
{
    (void)SendWaiting();
    return server_.Rows(filter);
}

StoreResult<SerialAllocation> LineStore::AllocateSerial(const SerialSeries& series)
{
    (void)SendWaiting();
    return server_.AllocateSerial(series);
}

StoreResult<uint64_t> LineStore::NextSerial(const SerialSeries& series)
{
    return server_.NextSerial(series);
}

StoreStatus LineStore::Ready()
{
    StoreStatus outbox = outbox_.Ready();
    if (!outbox.ok())
        return StoreStatus::Failure(outbox.error() + "; " + whenUnusable_);
    return StoreOk();
}

StoreStatus LineStore::SendWaiting()
{
    StoreStatus sent = SendAll();
    lastSendProblem_ = sent.ok() ? "" : sent.error();
    return sent;
}

StoreStatus LineStore::SendAll()
{
    auto waiting = outbox_.Waiting();
    if (!waiting.ok())
        return StoreStatus::Failure(waiting.error());
    for (const ProductionRow& row : waiting.value()) {
        // Forgotten only once the server has it: a crash in between sends it again, and the
        // server keeps the first copy.
        StoreStatus sent = server_.Append(row);
        if (!sent.ok())
            return sent;
        StoreStatus forgotten = outbox_.Forget(row.id);
        if (!forgotten.ok())
            return forgotten;
    }
    return StoreOk();
}

} // namespace kvw::production
