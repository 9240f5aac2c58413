#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvw::production {

// Why text names no line server: it must be a PostgreSQL URI (postgresql://, postgres://) or a
// libpq connection string of keyword=value pairs ("host=db dbname=production",
// "service=line"). Empty when it does; what the server makes of it is told on connecting.
std::string StoreAddressProblem(const std::string& text);

bool IsPostgresUri(const std::string& text);

// One keyword=value pair of a connection string, with where its value lies in the text (quotes
// included).
struct ConnectionPair {
    std::string keyword;
    size_t valueAt = 0;
    size_t valueSize = 0;
};

// The pairs of a libpq connection string, or nothing when it is none.
std::optional<std::vector<ConnectionPair>> ConnectionPairs(const std::string& text);

} // namespace kvw::production
