#pragma once

#include <string>

namespace kvw::production {

// On a line's server, numbers are taken through a function that runs with its owner's rights, so
// that a station's role may only call it and can neither move a counter back nor write a number
// as handed out by hand.

// Creates or replaces the function, whose tables lie in schema (an identifier as SQL quotes it).
std::string NextSerialFunctionSql(const std::string& schema);

// Only the roles the administrator grants it to may call it.
inline constexpr const char* kNextSerialRevokeSql
    = "REVOKE ALL ON FUNCTION kvw_next_serial(TEXT, TEXT, TEXT, BIGINT, BIGINT, BIGINT) FROM PUBLIC";

// $1 series, $2 the earlier schema's counters at its place ("0x1FF0:4:%"), $3 format, $4 step,
// $5 start, $6 the largest number the stamp holds. One row: the number (or the one it would have
// given), whether it was taken, the series' format and step, its next number before and whether
// it is new.
inline constexpr const char* kNextSerialCallSql
    = "SELECT taken_number, taken, kept_format, kept_step, was_next, created FROM kvw_next_serial($1, $2, $3, "
      "CAST($4 AS BIGINT), CAST($5 AS BIGINT), CAST($6 AS BIGINT))";

} // namespace kvw::production
