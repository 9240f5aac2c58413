#pragma once

#include <string>

namespace kvw::production {

// Why text names no line server: it must be a PostgreSQL URI (postgresql://, postgres://) or a
// libpq connection string of keyword=value pairs ("host=db dbname=production",
// "service=line"). Empty when it does; what the server makes of it is told on connecting.
std::string StoreAddressProblem(const std::string& text);

} // namespace kvw::production
