/*
 * Runs SQL on a PostgreSQL server through libpq's non-blocking calls, so that each wait on the
 * socket ends at a deadline or an interrupt. A query makes sure of a connection, sends the
 * statement, and leaves it to ResultOf to flush it, read its results and build the table.
 * Connecting, flushing and reading share one socket wait. When that wait runs out or is
 * interrupted, the connection is closed and set to null, so a later query connects anew. The
 * interrupt flag is never cleared, so a query begun after an interrupt fails at once.
 */
#include "production/PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace kvw::production {

namespace {

// How often a wait looks whether it was interrupted.
constexpr std::chrono::milliseconds kInterruptLook { 50 };

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string MessageOf(pg_conn* connection)
{
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "the server gave no reason" : message;
}

// Cuts to tenths and leaves out a zero tenth: 10000 ms gives "10 s", 2550 ms gives "2.5 s".
std::string Seconds(std::chrono::milliseconds bound)
{
    auto tenths = bound.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::chrono::steady_clock::time_point After(std::chrono::milliseconds bound)
{
    return std::chrono::steady_clock::now() + bound;
}

} // namespace

PostgresConnection::PostgresConnection(std::string connectionString, ServerBounds bounds)
    : connectionString_(std::move(connectionString))
    , bounds_(bounds)
{
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(connection_);
}

// Polls in slices of at most 50 ms, as nothing wakes a poll when the flag is set: with 120 ms left
// the slices are 50, 50 and about 20. The flag is looked at before the deadline, so a wait that is
// both interrupted and late counts as interrupted.
PostgresConnection::Wait PostgresConnection::WaitForSocket(short events, Deadline deadline) const
{
    pollfd entry { PQsocket(connection_), events, 0 };
    if (entry.fd < 0)
        return Wait::Ready; // libpq has failed the connection and says why
    for (;;) {
        if (interrupted_)
            return Wait::Interrupted;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kInterruptLook).count()));
        if (ready != 0)
            return Wait::Ready; // an error shows in what libpq reads next
    }
}

std::string PostgresConnection::Unanswered(Wait wait) const
{
    return wait == Wait::Interrupted ? "stopped" : "no answer within " + Seconds(bounds_.statement);
}

// PQstatus only tells what libpq already knows and asks the server nothing, so a session lost
// while idle passes here and fails in the statement that uses it.
bool PostgresConnection::EnsureConnected(std::string& error)
{
    if (connection_ && PQstatus(connection_) == CONNECTION_OK)
        return true;
    PQfinish(connection_);
    // What the connection string names for itself wins, as it comes after these.
    const char* keywords[]
        = { "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "dbname", nullptr };
    // Paired with the keywords by index. An idle peer is probed after 5 s and then 2 s apart, and
    // given up after 2 unanswered probes, about 9 s in all.
    const char* values[] = { "1", "5", "2", "2", connectionString_.c_str(), nullptr };
    // The 1 lets libpq expand dbname as a whole connection string instead of taking it for a
    // database's name.
    connection_ = PQconnectStartParams(keywords, values, 1);
    const Deadline deadline = After(bounds_.connect);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (connection_ && PQstatus(connection_) != CONNECTION_BAD && polling != PGRES_POLLING_OK
        && polling != PGRES_POLLING_FAILED) {
        Wait wait = WaitForSocket(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
        if (wait != Wait::Ready) {
            error = "cannot reach the production server: "
                + (wait == Wait::Interrupted ? std::string("stopped") : "no answer within " + Seconds(bounds_.connect));
            PQfinish(connection_);
            connection_ = nullptr;
            return false;
        }
        polling = PQconnectPoll(connection_);
    }
    if (connection_ && PQstatus(connection_) == CONNECTION_OK) {
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
        // A send may now return with part of the statement still in libpq's buffer, instead of
        // blocking past the deadline; ResultOf flushes the rest.
        PQsetnonblocking(connection_, 1);
        return true;
    }
    error = "cannot reach the production server: " + (connection_ ? MessageOf(connection_) : "out of memory");
    PQfinish(connection_);
    connection_ = nullptr;
    return false;
}

void PostgresConnection::Abandon()
{
    // PQgetCancel makes a handle of its own, so it must come before PQfinish, and the thread can
    // outlast the connection and this object. PQcancel blocks, which is why it runs apart.
    if (PGcancel* cancel = PQgetCancel(connection_)) {
        std::thread([cancel] {
            char ignored[256];
            (void)PQcancel(cancel, ignored, sizeof ignored);
            PQfreeCancel(cancel);
        }).detach();
    }
    PQfinish(connection_);
    connection_ = nullptr;
}

StoreResult<SqlTable> PostgresConnection::ResultOf(Deadline deadline)
{
    // The statement may not have left whole yet.
    for (int flushed; (flushed = PQflush(connection_)) != 0;) {
        Wait wait = flushed < 0 ? Wait::Ready : WaitForSocket(POLLOUT, deadline);
        if (flushed < 0 || wait != Wait::Ready) {
            std::string why = flushed < 0 ? MessageOf(connection_) : Unanswered(wait);
            Abandon();
            return StoreResult<SqlTable>::Failure(StoreFailure::Unreachable, "production server: " + why);
        }
    }
    Result last;
    for (;;) {
        while (!PQisBusy(connection_)) {
            Result next(PQgetResult(connection_));
            if (!next)
                break;
            last = std::move(next);
        }
        // Not busy here means the inner loop ended on a null result, which closes the statement
        // and lets the next be sent; busy means more input has to come first.
        if (!PQisBusy(connection_))
            break;
        Wait wait = WaitForSocket(POLLIN, deadline);
        if (wait != Wait::Ready) {
            std::string why = Unanswered(wait);
            Abandon();
            return StoreResult<SqlTable>::Failure(StoreFailure::Unreachable, "production server: " + why);
        }
        if (!PQconsumeInput(connection_))
            return StoreResult<SqlTable>::Failure(
                StoreFailure::Unreachable, "production server: " + MessageOf(connection_));
    }
    // Null, when no result came, reads as a fatal error. After an error, a connection still good
    // means the statement itself failed; otherwise the session was lost.
    ExecStatusType status = PQresultStatus(last.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return StoreResult<SqlTable>::Failure(
            PQstatus(connection_) == CONNECTION_OK ? StoreFailure::Failed : StoreFailure::Unreachable,
            "production server: " + MessageOf(connection_));
    SqlTable table;
    int rows = PQntuples(last.get());
    int columns = PQnfields(last.get());
    for (int r = 0; r < rows; ++r) {
        auto& row = table.emplace_back();
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(last.get(), r, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(
                    std::string(PQgetvalue(last.get(), r, c), static_cast<size_t>(PQgetlength(last.get(), r, c))));
        }
    }
    return table;
}

StoreResult<SqlTable> PostgresConnection::Query(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::string error;
    if (interrupted_)
        return StoreResult<SqlTable>::Failure(StoreFailure::Unreachable, "production server: stopped");
    if (!EnsureConnected(error))
        return StoreResult<SqlTable>::Failure(StoreFailure::Unreachable, error);
    std::vector<const char*> values;
    for (const SqlValue& param : params)
        values.push_back(param ? param->c_str() : nullptr);
    // The statement's time starts once connected, so a call that has to connect can wait both
    // bounds in turn, 5 s and 10 s by default.
    const Deadline deadline = After(bounds_.statement);
    if (!PQsendQueryParams(
            connection_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        return StoreResult<SqlTable>::Failure(
            StoreFailure::Unreachable, "production server: " + MessageOf(connection_));
    return ResultOf(deadline);
}

} // namespace kvw::production
