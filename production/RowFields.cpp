/*
 * Maps a production row to the fields of its SQL table and back, through one table of columns.
 * Each column carries its name, its SQL type and a pair of functions that write the field from a
 * row and read it into one. Fields are matched to columns by position alone, so whoever selects or
 * inserts must keep the order of the table. Numbers travel as decimal text, and lists of
 * operations as words in one text field.
 */
#include "production/RowFields.h"

#include <charconv>
#include <sstream>
#include <string_view>
#include <type_traits>

namespace kvw::production {

namespace {

// A null field, text that is no number and a number too large for the type all give 0:
// "4294967296" read for a uint32_t leaves value untouched. Digits before other characters still
// count, so "12ab" gives 12.
template <typename Number> Number NumberOf(const SqlValue& field)
{
    Number value {};
    if (field)
        std::from_chars(field->data(), field->data() + field->size(), value);
    return value;
}

// What is not a pass or a cancel is a failure, as readers that know no cancel take it.
Verdict VerdictOf(const std::string& text)
{
    // The comparison is exact, so a verdict in another case counts as a failure.
    return text == VerdictText(Verdict::Pass)  ? Verdict::Pass
        : text == VerdictText(Verdict::Cancel) ? Verdict::Cancel
                                               : Verdict::Fail;
}

// Reverses OperationsText: words are split at white space, then at their first colon, so an
// operation's name may hold neither. A word without a colon is kept whole as the name and counts
// as failed.
std::vector<OperationResult> OperationsFromText(const std::string& text)
{
    std::vector<OperationResult> operations;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        auto colon = word.find(':');
        operations.push_back(
            { word.substr(0, colon), colon == std::string::npos ? Verdict::Fail : VerdictOf(word.substr(colon + 1)) });
    }
    return operations;
}

// The field is a template argument, so the two functions need no capture and the column table can
// be constexpr. A null reads as empty text.
template <auto Field> constexpr RowColumn Text(const char* name, const char* sqlType)
{
    return { name, sqlType, [](const ProductionRow& row) -> SqlValue { return row.*Field; },
        [](ProductionRow& row, const SqlValue& field) { row.*Field = field.value_or(""); } };
}

template <auto Field> constexpr RowColumn Number(const char* name)
{
    return { name, "BIGINT NOT NULL", [](const ProductionRow& row) -> SqlValue { return std::to_string(row.*Field); },
        [](ProductionRow& row, const SqlValue& field) {
            // Parsed as the member's own type, so range and sign follow the field; decltype gives
            // a reference here, which has to be stripped first.
            row.*Field = NumberOf<std::remove_cvref_t<decltype(row.*Field)>>(field);
        } };
}

// A field of the row's origin, added with the jobs: the rows kept before name none, and an
// earlier program that still writes to the table leaves it empty.
template <auto Field> constexpr RowColumn OriginText(const char* name)
{
    return { name, "TEXT", [](const ProductionRow& row) -> SqlValue { return row.origin.*Field; },
        [](ProductionRow& row, const SqlValue& field) { row.origin.*Field = field.value_or(""); }, "''" };
}

// The order matters twice: it is the order of the fields in FieldsOf and RowFromFields, and passed
// must stand before result. A cancelled row is written with passed "0", reads first as a failure,
// and becomes a cancel again when result is read after it.
constexpr RowColumn kColumns[] = {
    Text<&ProductionRow::id>("id", "TEXT NOT NULL UNIQUE"),
    Text<&ProductionRow::timeUtc>("time_utc", "TEXT NOT NULL"),
    Text<&ProductionRow::station>("station", "TEXT NOT NULL"),
    Text<&ProductionRow::port>("port", "TEXT NOT NULL"),
    Text<&ProductionRow::firmwareVersion>("firmware", "TEXT NOT NULL"),
    Text<&ProductionRow::chip>("chip", "TEXT NOT NULL"),
    Text<&ProductionRow::fileName>("file_name", "TEXT NOT NULL"),
    Number<&ProductionRow::fileSize>("file_size"),
    Number<&ProductionRow::checksum>("checksum"),
    Number<&ProductionRow::configValue>("config_value"),
    Text<&ProductionRow::kind>("kind", "TEXT NOT NULL"),
    { "operations", "TEXT NOT NULL",
        [](const ProductionRow& row) -> SqlValue { return OperationsText(row.operations); },
        [](ProductionRow& row, const SqlValue& field) { row.operations = OperationsFromText(field.value_or("")); } },
    // passed keeps 1 and 0 for the readers that know no cancel; result tells a cancel apart.
    // A row that an earlier program wrote into a table this one upgraded has no result: its
    // passed tells.
    { "passed", "BIGINT NOT NULL", [](const ProductionRow& row) -> SqlValue { return row.passed() ? "1" : "0"; },
        [](ProductionRow& row, const SqlValue& field) { row.result = field == "1" ? Verdict::Pass : Verdict::Fail; } },
    Number<&ProductionRow::durationMs>("duration_ms"),
    Text<&ProductionRow::failureReason>("failure_reason", "TEXT NOT NULL"),
    { "serial", "BIGINT",
        [](const ProductionRow& row) -> SqlValue {
            // No serial is stored as null, never as 0, so that a serial number 0 stays distinct
            // from none.
            return row.serial ? SqlValue(std::to_string(*row.serial)) : std::nullopt;
        },
        [](ProductionRow& row, const SqlValue& field) {
            if (field)
                row.serial = NumberOf<uint64_t>(field);
        } },
    // Left empty by an earlier program, which may still write to the table: passed then tells.
    { "result", "TEXT", [](const ProductionRow& row) -> SqlValue { return VerdictText(row.result); },
        [](ProductionRow& row, const SqlValue& field) {
            // Overrides what passed has set; a null leaves that verdict standing.
            if (field)
                row.result = VerdictOf(*field);
        },
        "CASE WHEN passed = 1 THEN 'PASS' ELSE 'FAIL' END" },
    OriginText<&RowOrigin::job>("job"),
    OriginText<&RowOrigin::jobSha256>("job_sha256"),
    OriginText<&RowOrigin::imageSha256>("image_sha256"),
};

} // namespace

bool RowColumn::IsText() const
{
    // Tests the start of the type, so "TEXT NOT NULL UNIQUE" counts as text and "BIGINT" does not.
    return std::string_view(sqlType).starts_with("TEXT");
}

std::span<const RowColumn> RowColumns()
{
    // The span views a constant array that lives as long as the program, so it may be kept.
    return kColumns;
}

std::string OperationsText(const std::vector<OperationResult>& operations)
{
    std::string text;
    for (const OperationResult& operation : operations) {
        // The space goes before each word but the first. An empty list gives empty text, which
        // reads back as an empty list.
        if (!text.empty())
            text += ' ';
        text += operation.name + ":" + VerdictText(operation.result);
    }
    return text;
}

std::vector<SqlValue> FieldsOf(const ProductionRow& row)
{
    std::vector<SqlValue> fields;
    fields.reserve(std::size(kColumns));
    for (const RowColumn& column : kColumns)
        fields.push_back(column.write(row));
    return fields;
}

ProductionRow RowFromFields(const std::vector<SqlValue>& fields)
{
    ProductionRow row;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        // A column without a read function is passed over, yet its field keeps its place in the
        // list. Fewer fields than columns make at() throw instead of reading past the end; extra
        // ones are ignored.
        if (kColumns[i].read)
            kColumns[i].read(row, fields.at(i));
    }
    return row;
}

std::vector<ProductionRow> RowsFromTable(const SqlTable& table)
{
    std::vector<ProductionRow> rows;
    // Each record of the table must hold its fields in the order of kColumns; the rows keep the
    // table's order.
    for (const auto& fields : table)
        rows.push_back(RowFromFields(fields));
    return rows;
}

} // namespace kvw::production
