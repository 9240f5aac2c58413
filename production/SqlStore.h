#pragma once

#include "production/ProductionStore.h"
#include "production/RowTable.h"
#include "production/SqlConnection.h"

namespace kvw::production {

// The production record in a database: the local SQLite file of one station or the PostgreSQL
// server of a line. A store of the earlier schema (counters keyed by the whole setting text) is
// brought up to date in place: its counters are kept, and read when a series is new.
class SqlStore : public ProductionStore {
public:
    // whenUnusable: how to recover when the database cannot be used ("move Production.db aside").
    explicit SqlStore(SqlConnection& connection, std::string whenUnusable = {});

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<RowPage> Page(const RowFilter& filter, size_t limit) override;
    StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;
    StoreStatus Ready() override;

    // The rows in one statement: all of them or none, each id stored once, as Append.
    StoreStatus AppendAll(const std::vector<ProductionRow>& rows);

    // Creates the tables, or brings those of an earlier version up to this one; idempotent. The
    // station's own file does so itself on first use, a line's server only when its
    // administrator asks (kvw7310-cli store init).
    StoreStatus Initialize();

private:
    struct KeptSeries {
        std::string format;
        uint64_t step;
        uint64_t next;
    };

    StoreStatus EnsureSchema();
    // A line's server: its tables are there, of this version.
    StoreStatus CheckSchema();
    StoreResult<int> SchemaVersion();
    // The series as kept, or none yet; forUpdate holds its row until the transaction ends.
    StoreResult<std::optional<KeptSeries>> FindSeries(const SerialSeries& series, bool forUpdate);
    // Where a series new here starts: at the start asked, or past what the earlier schema's
    // counters handed out at its place.
    StoreResult<uint64_t> FirstNumber(const SerialSeries& series);
    // A line's server: through its function, which checks, moves and notes at once.
    StoreResult<SerialAllocation> TakeOnServer(const SerialSeries& series);
    // Within the allocation's transaction: the number, the series moved past it.
    StoreResult<SerialAllocation> Take(const SerialSeries& series);

    SqlConnection& connection_;
    std::string whenUnusable_;
    RowTable rows_;
    bool schemaReady_ = false;
};

} // namespace kvw::production
