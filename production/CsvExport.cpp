#include "production/CsvExport.h"

#include <ostream>
#include <string>
#include <string_view>

#include "production/RowFields.h"

namespace kvw::production {

namespace {

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A text cell that a spreadsheet would run as a formula (a file named "=HYPERLINK(...).hex", a
// reason from a Writer's reply) gets a quote in front, which the spreadsheet shows as text.
// Numbers stay as they are, a negative one included.
std::string InertText(const std::string& text)
{
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos)
        return "'" + text;
    return text;
}

// The line goes out in one write: a stream synchronised with C's takes a lock for each.
void WriteLine(const std::vector<std::string>& cells, std::ostream& out)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? "" : ",") + CsvField(cells[i]);
    line += "\r\n";
    out << line;
}

} // namespace

void WriteCsvHeader(std::ostream& out)
{
    std::vector<std::string> header;
    for (const RowColumn& column : RowColumns())
        header.emplace_back(column.name);
    WriteLine(header, out);
}

void WriteCsvLine(const ProductionRow& row, std::ostream& out)
{
    std::vector<SqlValue> fields = FieldsOf(row);
    std::vector<std::string> cells;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string text = fields[i].value_or("");
        cells.push_back(RowColumns()[i].IsText() ? InertText(text) : text);
    }
    WriteLine(cells, out);
}

void WriteCsv(const std::vector<ProductionRow>& rows, std::ostream& out)
{
    WriteCsvHeader(out);
    for (const ProductionRow& row : rows)
        WriteCsvLine(row, out);
}

} // namespace kvw::production
