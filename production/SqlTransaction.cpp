/*
 * Brackets the caller's work between BEGIN and COMMIT on one connection; work must not start a
 * transaction itself, since SQLite refuses a nested BEGIN.
 */
#include "production/SqlTransaction.h"

namespace kvw::production {

StoreStatus InTransaction(SqlConnection& connection, const std::function<StoreStatus()>& work)
{
    auto begun = connection.Query(connection.dialect() == SqlDialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    if (!begun.ok())
        return StoreStatus::FailureOf(begun);
    StoreStatus status = work();
    if (!status.ok()) {
        (void)connection.Query("ROLLBACK");
        return status;
    }
    auto committed = connection.Query("COMMIT");
    // SQLite can leave the transaction open when COMMIT fails as busy; without this ROLLBACK the
    // connection's next BEGIN would fail.
    if (!committed.ok()) {
        (void)connection.Query("ROLLBACK");
        return StoreStatus::FailureOf(committed);
    }
    return status;
}

} // namespace kvw::production
