#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "production/Outbox.h"
#include "production/ProductionStore.h"
#include "production/ServerQueue.h"

namespace kvw::production {

class SqlConnection;
class SqlStore;

// The record of a line of stations: rows go to the station's outbox first and on to the line's
// server as soon as it answers, each exactly once (the server keeps the first row of an id);
// serial numbers come from the server alone, so that they are unique across the line.
// Any thread may call it: one sender does every server call, and a caller waits for it at most
// the answer bound, so a silent server holds up only what needs its answer.
class LineStore : public ProductionStore {
public:
    // server works through serverConnection, which Interrupt and the end of the store interrupt.
    // whenUnusable: how to recover when the outbox cannot be used.
    LineStore(SqlStore& server, SqlConnection& serverConnection, Outbox& outbox,
        std::chrono::milliseconds answerBound = std::chrono::seconds(10), std::string whenUnusable = {});
    ~LineStore() override; // the rows waiting get a moment to go; they stay in the outbox if not

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<RowPage> Page(const RowFilter& filter, size_t limit) override;
    StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;
    StoreStatus Ready() override;

    // Sends the waiting rows, oldest first and a batch at a time, until the server refuses a
    // batch; waits for it at most the answer bound.
    StoreStatus SendWaiting();
    // The same beside the caller, which goes on at once: a batch a turn of the sender, so that a
    // number asked meanwhile waits for one batch, not for the whole outbox.
    void SendWaitingSoon();
    // Why the last sending stopped short, empty when it sent every row; and how many rows wait.
    // LastSendProblem first gives the sending under way a moment to end.
    std::string LastSendProblem();
    StoreResult<uint64_t> WaitingCount();
    // The rows the filter takes that wait, marked as waiting.
    StoreResult<std::vector<ProductionRow>> WaitingRows(const RowFilter& filter);

    void ReleaseWaiting() override;

    // From any thread: the server call under way ends at once and none follows; rows stay in the outbox.
    void Interrupt();

private:
    // The oldest batch of rows to the server, and why it could not be sent as the last sending's
    // problem; true when it was a whole batch, so more may wait.
    StoreResult<bool> SendBatch();
    StoreResult<bool> SendOldest();
    // Runs call on the sender, for at most the answer bound.
    template <typename T> StoreResult<T> Ask(std::function<StoreResult<T>()> call, bool first = false);

    SqlStore& server_;
    SqlConnection& serverConnection_;
    Outbox& outbox_;
    std::chrono::milliseconds answerBound_;
    std::string whenUnusable_;
    std::mutex outboxMutex_; // the station's own database, never held over the network; and lastSendProblem_
    std::string lastSendProblem_;
    ServerQueue sender_; // last: its thread uses the members above
};

} // namespace kvw::production
