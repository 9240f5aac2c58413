#include "production/RowFields.h"

#include <charconv>
#include <sstream>

namespace kvw::production {

namespace {

template <typename Number> Number NumberOf(const SqlValue& field)
{
    Number value {};
    if (field)
        std::from_chars(field->data(), field->data() + field->size(), value);
    return value;
}

std::vector<OperationResult> OperationsFromText(const std::string& text)
{
    std::vector<OperationResult> operations;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        auto colon = word.find(':');
        operations.push_back({ word.substr(0, colon), colon != std::string::npos && word.substr(colon + 1) == "PASS" });
    }
    return operations;
}

} // namespace

std::string OperationsText(const std::vector<OperationResult>& operations)
{
    std::string text;
    for (const OperationResult& operation : operations) {
        if (!text.empty())
            text += ' ';
        text += operation.name + (operation.passed ? ":PASS" : ":FAIL");
    }
    return text;
}

std::vector<SqlValue> FieldsOf(const ProductionRow& row)
{
    SqlValue serial;
    if (row.serial)
        serial = std::to_string(*row.serial);
    return { row.id, row.timeUtc, row.station, row.port, row.firmwareVersion, row.chip, row.fileName,
        std::to_string(row.fileSize), std::to_string(row.checksum), std::to_string(row.configValue), row.kind,
        OperationsText(row.operations), row.passed ? "1" : "0", std::to_string(row.durationMs), row.failureReason,
        serial, row.origin.job, row.origin.jobSha256, row.origin.imageSha256 };
}

ProductionRow RowFromFields(const std::vector<SqlValue>& fields)
{
    auto text = [&](size_t i) { return fields.at(i).value_or(""); };
    ProductionRow row;
    row.id = text(0);
    row.timeUtc = text(1);
    row.station = text(2);
    row.port = text(3);
    row.firmwareVersion = text(4);
    row.chip = text(5);
    row.fileName = text(6);
    row.fileSize = NumberOf<uint64_t>(fields.at(7));
    row.checksum = NumberOf<uint32_t>(fields.at(8));
    row.configValue = NumberOf<int32_t>(fields.at(9));
    row.kind = text(10);
    row.operations = OperationsFromText(text(11));
    row.passed = text(12) == "1";
    row.durationMs = NumberOf<uint64_t>(fields.at(13));
    row.failureReason = text(14);
    if (fields.at(15))
        row.serial = NumberOf<uint64_t>(fields.at(15));
    row.origin = { text(16), text(17), text(18) };
    return row;
}

std::vector<ProductionRow> RowsFromTable(const SqlTable& table)
{
    std::vector<ProductionRow> rows;
    for (const auto& fields : table)
        rows.push_back(RowFromFields(fields));
    return rows;
}

} // namespace kvw::production
