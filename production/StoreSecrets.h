#pragma once

#include <string>

namespace kvw::production {

// A connection string's password, wherever it is written (postgresql://USER:PASSWORD@HOST,
// ?password=..., password=... of a keyword string), is never shown and never kept.

// The connection as it may be shown: its password replaced by ***.
std::string ShownConnection(const std::string& connection);

// The connection as it may be kept in a file: without its password, which libpq then finds in
// its own places (~/.pgpass, PGPASSFILE, a service file, PGPASSWORD).
std::string WithoutPassword(const std::string& connection);

bool HoldsPassword(const std::string& connection);

// text (a message of the server's library, say) with every copy of the connection's password,
// as written or as it reads, replaced by ***.
std::string HidePasswords(std::string text, const std::string& connection);

} // namespace kvw::production
