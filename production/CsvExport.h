#pragma once

#include <iosfwd>
#include <vector>

#include "production/ProductionRow.h"

namespace kvw::production {

// Every row as spreadsheets read CSV: a header line of the column names, then one line per row
// in the order given, fields quoted where they hold a comma, a quote or a line break, a text field
// that a spreadsheet would take for a formula led by a single quote, and every line ended by CR LF.
void WriteCsv(const std::vector<ProductionRow>& rows, std::ostream& out);
// The same a line at a time, for rows that come one by one: the header, then each row.
void WriteCsvHeader(std::ostream& out);
void WriteCsvLine(const ProductionRow& row, std::ostream& out);

} // namespace kvw::production
