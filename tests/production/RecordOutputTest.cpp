#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "production/CsvExport.h"
#include "production/ProductionReport.h"
#include "production/ReportCharts.h"
#include "production/UtcTime.h"

namespace kvw::production {
namespace {

ProductionRow Row(std::string chip, std::string file, bool passed, std::string reason = "")
{
    ProductionRow row;
    row.id = "id-" + chip + file;
    row.chip = std::move(chip);
    row.fileName = std::move(file);
    row.passed = passed;
    row.failureReason = std::move(reason);
    return row;
}

TEST(ProductionReportTest, SumsPerChipAndFileWithTheMostFrequentReasons)
{
    std::vector<ProductionRow> rows {
        Row("KV16A08", "b.hex", true),
        Row("KV16A08", "a.hex", false, "Program =>FAIL"),
        Row("KV16A08", "a.hex", true),
        Row("KV16A08", "a.hex", false, "Verify =>FAIL, Sum: 12 H"),
        Row("KV16A08", "a.hex", false, "Program =>FAIL"),
        Row("KV16A08", "a.hex", false, "Chip Erase =>FAIL"),
        Row("KV16A08", "a.hex", false, "Blank Check =>FAIL"),
        Row("KV192D1", "a.hex", false, "Program =>FAIL"),
    };
    std::vector<ReportLine> report = BuildReport(rows);
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0],
        (ReportLine { "", "KV16A08", "a.hex", 1, 5,
            { { "Program =>FAIL", 2 }, { "Blank Check =>FAIL", 1 }, { "Chip Erase =>FAIL", 1 } } }))
        << "three reasons at most, the most frequent first, ties in text order";
    EXPECT_DOUBLE_EQ(report[0].YieldPercent(), 100.0 / 6);
    EXPECT_EQ(report[1].fileName, "b.hex");
    EXPECT_DOUBLE_EQ(report[1].YieldPercent(), 100.0);
    EXPECT_EQ(report[2].chip, "KV192D1");

    std::ostringstream text;
    WriteReport(report, text);
    EXPECT_NE(
        text.str().find("KV16A08  a.hex         1       5   16.7%  Program =>FAIL (2); Blank Check"), std::string::npos)
        << text.str();
}

TEST(ProductionReportTest, AJobsRowsAreSummedApartUnderItsName)
{
    std::vector<ProductionRow> rows { Row("KV16A08", "a.hex", true), Row("KV16A08", "a.hex", true),
        Row("KV16A08", "a.hex", false, "Program =>FAIL") };
    rows[1].origin.job = "line 3";
    rows[2].origin.job = "line 3";
    std::vector<ReportLine> report = BuildReport(rows);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].job, "") << "the rows of no job first";
    EXPECT_EQ(report[1].job, "line 3");
    EXPECT_EQ(report[1].passed, 1u);
    EXPECT_EQ(report[1].failed, 1u);
    std::ostringstream text;
    WriteReport(report, text);
    EXPECT_TRUE(text.str().starts_with("job     chip     file")) << text.str();
    EXPECT_NE(text.str().find("\nline 3  KV16A08  a.hex"), std::string::npos) << text.str();
}

TEST(ProductionReportTest, NoRowsNoLinesAndNoDivisionByZero)
{
    EXPECT_TRUE(BuildReport({}).empty());
    EXPECT_EQ(ReportLine {}.YieldPercent(), 0.0);
}

ProductionRow RowAt(std::string time, bool passed, std::string reason = "")
{
    ProductionRow row = Row("KV16A08", "a.hex", passed, std::move(reason));
    row.timeUtc = std::move(time);
    return row;
}

TEST(ReportChartsTest, YieldPerHourWithinTwoDaysAndPerDayBeyond)
{
    std::vector<ProductionRow> rows {
        RowAt("2026-12-20T11:59:59.000Z", true), RowAt("2026-12-20T09:00:00.000Z", false, "Program =>FAIL"),
        RowAt("2026-12-20T11:00:00.000Z", false, "Program =>FAIL"),
        RowAt("2026-12-22T09:00:00.000Z", true), // 48 hours after the first: still hourly
    };
    EXPECT_EQ(YieldOverTime(rows),
        (std::vector<YieldPoint> { { "2026-12-20T09", 0, 1 }, { "2026-12-20T11", 1, 1 }, { "2026-12-22T09", 1, 0 } }));
    rows.push_back(RowAt("2026-12-22T10:00:00.000Z", true)); // over the month's end below, 49 hours
    rows.push_back(RowAt("2026-11-30T23:00:00.000Z", false, "Verify =>FAIL"));
    std::vector<YieldPoint> daily = YieldOverTime(rows);
    EXPECT_EQ(
        daily, (std::vector<YieldPoint> { { "2026-11-30", 0, 1 }, { "2026-12-20", 1, 2 }, { "2026-12-22", 2, 0 } }));
    EXPECT_DOUBLE_EQ(daily[1].YieldPercent(), 100.0 / 3);
    EXPECT_TRUE(YieldOverTime({}).empty());
}

TEST(ReportChartsTest, FailuresByReasonLargestFirstEveryOne)
{
    std::vector<ProductionRow> rows;
    for (const char* reason : { "b", "a", "c", "c", "d", "c", "e", "a" })
        rows.push_back(RowAt("2026-12-20T11:00:00.000Z", false, reason));
    rows.push_back(RowAt("2026-12-20T11:00:00.000Z", true));
    EXPECT_EQ(FailuresByReason(rows),
        (std::vector<std::pair<std::string, uint64_t>> { { "c", 3 }, { "a", 2 }, { "b", 1 }, { "d", 1 }, { "e", 1 } }));
}

TEST(CsvExportTest, HeaderThenOneQuotedLinePerRow)
{
    ProductionRow row = Row("KV16A08", "my, \"best\".hex", false, "two\nlines");
    row.timeUtc = "2026-12-20T11:39:38.123Z";
    row.operations = { { "erase", true }, { "program", false } };
    row.serial = 1234;
    row.id = "r1";
    row.origin = { "line 3", "1f", "2e" };
    ProductionRow plain = Row("KV16A08", "a.hex", true);
    plain.id = "r2";
    std::ostringstream csv;
    WriteCsv({ row, plain }, csv);
    EXPECT_EQ(csv.str(),
        "id,time_utc,station,port,firmware,chip,file_name,file_size,checksum,config_value,kind,operations,passed,"
        "duration_ms,failure_reason,serial,job,job_sha256,image_sha256\r\n"
        "r1,2026-12-20T11:39:38.123Z,,,,KV16A08,\"my, \"\"best\"\".hex\",0,0,0,,erase:PASS program:FAIL,0,0,"
        "\"two\nlines\",1234,line 3,1f,2e\r\n"
        "r2,,,,,KV16A08,a.hex,0,0,0,,,1,0,,,,,\r\n");
}

TEST(CsvExportTest, ATextCellThatWouldRunAsAFormulaIsLedByAQuoteAndNumbersAreLeftAlone)
{
    struct Case {
        const char* intent;
        std::string fileName = "a.hex";
        std::string station;
        std::string reason;
        int32_t configValue = 0;
        const char* line; // the row's line in the export
    } cases[] = {
        { .intent = "a file name that is a formula",
            .fileName = "=1+2",
            .line = "r,,,,,KV16A08,'=1+2,0,0,0,,,0,0,,,,,\r\n" },
        { .intent = "each of the other leading characters",
            .fileName = "+A1",
            .station = "@SUM(A1)",
            .reason = "-2+3",
            .line = "r,,'@SUM(A1),,,KV16A08,'+A1,0,0,0,,,0,0,'-2+3,,,,\r\n" },
        { .intent = "a tab before a formula",
            .reason = "\t=1",
            .line = "r,,,,,KV16A08,a.hex,0,0,0,,,0,0,'\t=1,,,,\r\n" },
        { .intent = "a carriage return first: guarded, then quoted for the line break",
            .reason = "\r=1",
            .line = "r,,,,,KV16A08,a.hex,0,0,0,,,0,0,\"'\r=1\",,,,\r\n" },
        { .intent = "guarded and then quoted, its quotes doubled",
            .fileName = "=HYPERLINK(\"http://x\",\"y\")",
            .line = "r,,,,,KV16A08,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",0,0,0,,,0,0,,,,,\r\n" },
        { .intent = "a formula character further in, and a space before one",
            .fileName = "a=b.hex",
            .reason = " =1",
            .line = "r,,,,,KV16A08,a=b.hex,0,0,0,,,0,0, =1,,,,\r\n" },
        { .intent = "a negative number is a number",
            .configValue = -1,
            .line = "r,,,,,KV16A08,a.hex,0,0,-1,,,0,0,,,,,\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ProductionRow row = Row("KV16A08", c.fileName, false, c.reason);
        row.id = "r";
        row.station = c.station;
        row.configValue = c.configValue;
        std::ostringstream csv;
        WriteCsv({ row }, csv);
        std::string text = csv.str();
        EXPECT_EQ(text.substr(text.find("\r\n") + 2), c.line);
    }
}

TEST(UtcTimeTest, TimestampsSortAsTimeAndDatesAreChecked)
{
    using namespace std::chrono;
    const struct {
        system_clock::time_point time;
        const char* text;
    } kTimes[] = {
        { sys_days { year { 2026 } / 12 / 20 } + hours { 9 } + milliseconds { 5 }, "2026-12-20T09:00:00.005Z" },
        // the last millisecond of a year, and of a leap day
        { sys_days { year { 2027 } / 1 / 1 } - milliseconds { 1 }, "2026-12-31T23:59:59.999Z" },
        { sys_days { year { 2028 } / 3 / 1 } - milliseconds { 1 }, "2028-02-29T23:59:59.999Z" },
        // a finer clock's fraction is cut, never rounded up into the next second
        { sys_days { year { 2026 } / 12 / 20 } + seconds { 59 } + microseconds { 999999 }, "2026-12-20T00:00:59.999Z" },
    };
    for (const auto& [time, text] : kTimes)
        EXPECT_EQ(UtcTimestamp(time), text);

    for (const char* good : { "2026-12-20", "2026-12-20T09:00", "2026-12-20T09:00:00Z", "2026-12-20T09:00:00.005Z" })
        EXPECT_TRUE(IsUtcDateText(good)) << good;
    for (const char* bad :
        { "", "2026-12-2", "20261220", "2026-12-20 09:00", "2026-12-20T9:00", "2026-12-20Z", "yesterday" })
        EXPECT_FALSE(IsUtcDateText(bad)) << bad;
}

} // namespace
} // namespace kvw::production
