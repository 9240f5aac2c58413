#include "production/SqliteConnection.h"

#include <sqlite3.h>

#include "production/FileRoom.h"

namespace kvw::production {

namespace {

// How long a connection waits for another one's transaction before giving up.
constexpr int kBusyTimeoutMs = 30000;

// A command's serial number and its row are a transaction each, of three or so 4 KiB pages of
// the log; with less room than this, the row of a chip already programmed could find none.
constexpr uint64_t kRoomForACommand = 32 * 1024;

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// What SQLite's result code means for the record.
StoreFailure KindOf(int code)
{
    switch (code) {
    case SQLITE_FULL:
        return StoreFailure::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StoreFailure::Corrupt;
    default:
        return StoreFailure::Failed;
    }
}

SqlValue ColumnValue(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const unsigned char* text = sqlite3_column_text(statement, column);
    return std::string(
        reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace

SqliteConnection::SqliteConnection(const std::string& path)
    : path_(path)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        opened_ = StoreStatus::Failure(KindOf(db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM),
            "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    for (const char* pragma : { "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL" }) {
        auto result = Query(pragma);
        if (!result.ok()) {
            opened_ = StoreStatus::Failure(result.kind(), "cannot prepare " + path + ": " + result.text());
            return;
        }
    }
}

StoreStatus SqliteConnection::CanWrite()
{
    // A file that did not open says so in its own words.
    if (!opened_.ok())
        return opened_;
    // Taking the write lock reads the header and finds a file that is read-only or taken.
    auto locked = Query("BEGIN IMMEDIATE");
    if (locked.ok())
        locked = Query("ROLLBACK");
    if (!locked.ok())
        return StoreStatus::Failure(locked.kind(), "cannot write " + path_ + ": " + locked.text());
    if (std::optional<uint64_t> room = RoomToGrow(path_); room && *room < kRoomForACommand)
        return StoreStatus::Failure(StoreFailure::Full,
            "the disk is full: " + std::to_string(*room) + " bytes are left for " + path_
                + ", too few for a command's rows; make room on it");
    return StoreOk();
}

StoreResult<SqlTable> SqliteConnection::Failed() const
{
    return StoreResult<SqlTable>::Failure(KindOf(sqlite3_errcode(db_)), sqlite3_errmsg(db_));
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(db_);
}

StoreResult<SqlTable> SqliteConnection::Query(const std::string& sql, const std::vector<SqlValue>& params)
{
    if (!db_)
        return StoreResult<SqlTable>::FailureOf(opened_);
    Statement statement(db_, sql);
    if (!statement.get())
        return Failed();
    for (size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i + 1);
        int bound = params[i] ? sqlite3_bind_text(statement.get(), index, params[i]->c_str(),
                        static_cast<int>(params[i]->size()), SQLITE_TRANSIENT)
                              : sqlite3_bind_null(statement.get(), index);
        if (bound != SQLITE_OK)
            return Failed();
    }
    SqlTable table;
    int columns = sqlite3_column_count(statement.get());
    for (;;) {
        int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE)
            return table;
        if (step != SQLITE_ROW)
            return Failed();
        auto& row = table.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.push_back(ColumnValue(statement.get(), c));
    }
}

} // namespace kvw::production
