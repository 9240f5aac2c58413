#include "production/LineStore.h"

#include <memory>

#include "production/SqlConnection.h"
#include "production/SqlStore.h"

namespace kvw::production {

namespace {

// The rows of a run that has ended go now if the server answers at once; else at the next start.
constexpr std::chrono::milliseconds kLastSend { 1000 };
constexpr int kSendKey = 1;
// Rows to the server per statement: a few round trips for a long outbox, and a station's memory
// holds no more than these at a time, however many wait.
constexpr size_t kSendBatch = 250;

std::string Seconds(std::chrono::milliseconds bound)
{
    return std::to_string(bound.count() / 1000)
        + (bound.count() % 1000 ? "." + std::to_string(bound.count() % 1000 / 100) : "") + " s";
}

} // namespace

LineStore::LineStore(SqlStore& server, SqlConnection& serverConnection, Outbox& outbox,
    std::chrono::milliseconds answerBound, std::string whenUnusable)
    : server_(server)
    , serverConnection_(serverConnection)
    , outbox_(outbox)
    , answerBound_(answerBound)
    , whenUnusable_(std::move(whenUnusable))
{
}

LineStore::~LineStore()
{
    (void)sender_.Drain(kLastSend);
    Interrupt();
}

void LineStore::Interrupt()
{
    serverConnection_.Interrupt();
    sender_.Stop();
}

// The sender goes on with its call, which its own bound ends; nobody waits for it any more.
void LineStore::ReleaseWaiting()
{
    sender_.ReleaseWaiting();
}

template <typename T> StoreResult<T> LineStore::Ask(std::function<StoreResult<T>()> call, bool first)
{
    // Shared with the sender, which may still run the call after this caller has given up.
    auto answer = std::make_shared<std::optional<StoreResult<T>>>();
    ServerQueue::Ran ran
        = sender_.RunWithin([answer, call = std::move(call)] { answer->emplace(call()); }, answerBound_, first);
    if (ran == ServerQueue::Ran::Stopped)
        return StoreResult<T>::Failure(StoreFailure::Unreachable, "production server: stopped");
    if (ran == ServerQueue::Ran::TimedOut)
        return StoreResult<T>::Failure(
            StoreFailure::Unreachable, "no answer from the production server within " + Seconds(answerBound_));
    return std::move(**answer);
}

StoreStatus LineStore::Append(const ProductionRow& row)
{
    StoreStatus kept = [&] {
        std::lock_guard lock(outboxMutex_);
        return outbox_.Keep(row);
    }();
    if (!kept.ok()) // the station's disk failed: the server alone has to do
        return Ask<Done>([this, row] { return server_.Append(row); });
    SendWaitingSoon(); // a server that is down gets the row later
    return StoreOk();
}

StoreResult<RowPage> LineStore::Page(const RowFilter& filter, size_t limit)
{
    // A report's first page: what waits here is sent first, so that it reports the line's own.
    if (!filter.after)
        SendWaitingSoon();
    return Ask<RowPage>([this, filter, limit] { return server_.Page(filter, limit); });
}

// A number goes ahead of the rows waiting: a Writer stands by for it.
StoreResult<SerialAllocation> LineStore::AllocateSerial(const SerialSeries& series)
{
    return Ask<SerialAllocation>([this, series] { return server_.AllocateSerial(series); }, true);
}

StoreResult<uint64_t> LineStore::NextSerial(const SerialSeries& series)
{
    return Ask<uint64_t>([this, series] { return server_.NextSerial(series); }, true);
}

StoreStatus LineStore::Ready()
{
    std::lock_guard lock(outboxMutex_);
    StoreStatus outbox = outbox_.Ready();
    // A full disk says how to recover itself.
    if (outbox.ok() || outbox.kind() == StoreFailure::Full)
        return outbox;
    return StoreStatus::Failure(outbox.kind(), outbox.text() + "; " + whenUnusable_);
}

std::string LineStore::LastSendProblem()
{
    (void)sender_.Drain(kLastSend);
    std::lock_guard lock(outboxMutex_);
    return lastSendProblem_;
}

StoreResult<uint64_t> LineStore::WaitingCount()
{
    std::lock_guard lock(outboxMutex_);
    return outbox_.Count();
}

StoreResult<std::vector<ProductionRow>> LineStore::WaitingRows(const RowFilter& filter)
{
    std::lock_guard lock(outboxMutex_);
    return outbox_.Waiting(filter);
}

StoreStatus LineStore::SendWaiting()
{
    return Ask<Done>([this]() -> StoreStatus {
        for (;;) {
            StoreResult<bool> more = SendBatch();
            if (!more.ok() || !more.value())
                return more.ok() ? StoreOk() : StoreStatus::FailureOf(more);
        }
    });
}

void LineStore::SendWaitingSoon()
{
    sender_.Post(kSendKey, [this] {
        // One batch a turn: a number asked meanwhile goes between two, not after the whole outbox.
        StoreResult<bool> more = SendBatch();
        if (more.ok() && more.value())
            SendWaitingSoon();
    });
}

StoreResult<bool> LineStore::SendBatch()
{
    StoreResult<bool> more = SendOldest();
    std::lock_guard lock(outboxMutex_);
    lastSendProblem_ = more.ok() ? "" : more.text();
    return more;
}

StoreResult<bool> LineStore::SendOldest()
{
    auto batch = [&] {
        std::lock_guard lock(outboxMutex_);
        return outbox_.Oldest(kSendBatch);
    }();
    if (!batch.ok())
        return StoreResult<bool>::FailureOf(batch);
    if (batch.value().empty())
        return false;
    // Forgotten only once the server has them: a crash in between sends them again, and the
    // server keeps the first copy.
    StoreStatus sent = server_.AppendAll(batch.value());
    if (!sent.ok())
        return StoreResult<bool>::FailureOf(sent);
    std::lock_guard lock(outboxMutex_);
    StoreStatus forgotten = outbox_.Forget(batch.value());
    if (!forgotten.ok())
        return StoreResult<bool>::FailureOf(forgotten);
    return batch.value().size() == kSendBatch;
}

} // namespace kvw::production
