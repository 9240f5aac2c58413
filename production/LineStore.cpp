#include "production/LineStore.h"

#include <memory>

#include "production/SqlConnection.h"

namespace kvw::production {

namespace {

// The rows of a run that has ended go now if the server answers at once; else at the next start.
constexpr std::chrono::milliseconds kLastSend { 1000 };
constexpr int kSendKey = 1;

std::string Seconds(std::chrono::milliseconds bound)
{
    return std::to_string(bound.count() / 1000)
        + (bound.count() % 1000 ? "." + std::to_string(bound.count() % 1000 / 100) : "") + " s";
}

} // namespace

LineStore::LineStore(ProductionStore& server, SqlConnection& serverConnection, Outbox& outbox,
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
    if (!outbox.ok())
        return StoreStatus::Failure(outbox.kind(), outbox.text() + "; " + whenUnusable_);
    return StoreOk();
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
    return Ask<Done>([this] { return SendNow(); });
}

void LineStore::SendWaitingSoon()
{
    sender_.Post(kSendKey, [this] { (void)SendNow(); });
}

StoreStatus LineStore::SendNow()
{
    StoreStatus sent = SendAll();
    std::lock_guard lock(outboxMutex_);
    lastSendProblem_ = sent.ok() ? "" : sent.text();
    return sent;
}

StoreStatus LineStore::SendAll()
{
    auto waiting = [&] {
        std::lock_guard lock(outboxMutex_);
        return outbox_.Waiting();
    }();
    if (!waiting.ok())
        return StoreStatus::FailureOf(waiting);
    for (const ProductionRow& row : waiting.value()) {
        // Forgotten only once the server has it: a crash in between sends it again, and the
        // server keeps the first copy.
        StoreStatus sent = server_.Append(row);
        if (!sent.ok())
            return sent;
        std::lock_guard lock(outboxMutex_);
        StoreStatus forgotten = outbox_.Forget(row.id);
        if (!forgotten.ok())
            return forgotten;
    }
    return StoreOk();
}

} // namespace kvw::production
