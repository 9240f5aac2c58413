#pragma once

#include <memory>
#include <optional>
#include <string>

#include "production/ProductionStore.h"

namespace kvw::production {

class LineStore;
class LockedStore;
class Outbox;
class RefusedStore;
class SqlConnection;
class SqlStore;
class SqliteConnection;

inline constexpr const char* kLocalDatabaseName = "Production.db";
// The connection string of the line's server, when the command line names none.
inline constexpr const char* kStoreEnvironmentVariable = "KVW_PRODUCTION_STORE";

// The store a station uses: Production.db in the program's folder on its own, or the line's
// PostgreSQL server with Production.db as its outbox. A build that cannot reach a line's server
// refuses one: every call of the store then fails, with the reason refusal() gives.
// Its store is for several threads at once, as the Writers of a gang use it.
class ProductionDatabase {
public:
    // folder ends in '/'; an empty serverConnection means the station works alone.
    ProductionDatabase(const std::string& folder, const std::string& serverConnection);
    ~ProductionDatabase();
    ProductionDatabase(const ProductionDatabase&) = delete;
    ProductionDatabase& operator=(const ProductionDatabase&) = delete;

    ProductionStore& store();
    bool IsLine() const { return line_ != nullptr; }
    // A Refused failure when the store cannot be used at all.
    StoreStatus refusal() const;

    // Rows kept while the server was away go now; true when none is left waiting.
    bool SendWaiting();
    // When rows still wait for the line's server after its last sending: why, and how many;
    // empty when none waits.
    std::string WaitingWarning();
    // The rows the filter takes that wait for the line's server, marked as waiting; none for a
    // station on its own.
    StoreResult<std::vector<ProductionRow>> WaitingRows(const RowFilter& filter);
    // The same beside the caller, which goes on at once.
    void SendWaitingSoon();
    // From any thread: a call to the line's server under way ends at once and none follows; the
    // rows stay on the station for the next start.
    void Interrupt();

private:
    std::string localPath_;
    std::unique_ptr<SqliteConnection> local_;
    std::unique_ptr<SqlStore> localStore_;
    std::unique_ptr<LockedStore> lockedLocal_;
    std::unique_ptr<SqlConnection> server_;
    std::unique_ptr<SqlStore> serverStore_;
    std::unique_ptr<Outbox> outbox_;
    std::unique_ptr<LineStore> line_;
    std::unique_ptr<RefusedStore> refused_;
};

// The option's connection string, else the environment's, else none.
std::string ChosenServerConnection(const std::optional<std::string>& option);

// A station's line server and what named it: the option, else the environment, else Store= in
// Production.ini of settingsFolder (the desktop program's choice); none when nothing names one.
struct ServerChoice {
    std::string connection;
    std::string namedBy; // "--store", the variable's name or the settings file's path
};
ServerChoice ChooseStationServer(const std::optional<std::string>& option, const std::string& settingsFolder);

} // namespace kvw::production
