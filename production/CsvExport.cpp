#include "production/CsvExport.h"

#include <ostream>
#include <string>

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

template <typename Items, typename TextOf> void WriteLine(const Items& items, TextOf textOf, std::ostream& out)
{
    bool first = true;
    for (const auto& item : items) {
        out << (first ? "" : ",") << CsvField(textOf(item));
        first = false;
    }
    out << "\r\n";
}

} // namespace

void WriteCsv(const std::vector<ProductionRow>& rows, std::ostream& out)
{
    WriteLine(
        kRowColumns, [](const RowColumn& column) { return std::string(column.name); }, out);
    for (const ProductionRow& row : rows)
        WriteLine(
            FieldsOf(row), [](const SqlValue& field) { return field.value_or(""); }, out);
}

} // namespace kvw::production
