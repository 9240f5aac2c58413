#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "production/CsvExport.h"
#include "production/ProductionReport.h"
#include "production/ReportCharts.h"
#include "production/UtcTime.h"

namespace kvw::production {
namespace {

// A row as the CSV sees it: no command, only the fields the test sets.
ProductionRow Row(std::string chip, std::string file, Verdict result, std::string reason = "")
{
    ProductionRow row;
    row.id = "id-" + chip + file;
    row.chip = std::move(chip);
    row.fileName = std::move(file);
    row.result = result;
    row.failureReason = std::move(reason);
    return row;
}

// The rows summed by a tally of the report's or the charts'.
template <typename Tally> Tally TallyOf(const std::vector<ProductionRow>& rows)
{
    Tally tally;
    for (const ProductionRow& row : rows)
        tally.Add(row);
    return tally;
}

Report BuildReport(const std::vector<ProductionRow>& rows)
{
    return TallyOf<ReportTally>(rows).Result();
}

// A row of a command as the recorder leaves it: an operation, a compare or an auto run.
ProductionRow Ran(const std::string& command, Verdict result, std::string reason = "", std::string file = "a.hex",
    std::string chip = "KV16A08")
{
    ProductionRow row = Row(std::move(chip), std::move(file), result, std::move(reason));
    row.kind = command == "auto" || command == "compare" ? command : "operation";
    row.operations = { { command == "auto" ? "program" : command, result } };
    return row;
}

TEST(ProductionReportTest, SumsPerChipAndFileWithTheMostFrequentReasons)
{
    std::vector<ProductionRow> rows {
        Ran("program", Verdict::Pass, "", "b.hex"),
        Ran("program", Verdict::Fail, "Program =>FAIL"),
        Ran("auto", Verdict::Pass),
        Ran("auto", Verdict::Fail, "Verify =>FAIL, Sum: 12 H"),
        Ran("program", Verdict::Fail, "Program =>FAIL"),
        Ran("auto", Verdict::Fail, "Chip Erase =>FAIL"),
        Ran("transfer", Verdict::Fail, "Blank Check =>FAIL"),
        Ran("program", Verdict::Fail, "Program =>FAIL", "a.hex", "KV192D1"),
    };
    Report report = BuildReport(rows);
    ASSERT_EQ(report.chipRuns.size(), 3u);
    EXPECT_TRUE(report.otherCommands.empty());
    EXPECT_EQ(report.chipRuns[0],
        (ReportLine { "KV16A08", "a.hex", "", 1, 5, 0,
            { { "Program =>FAIL", 2 }, { "Blank Check =>FAIL", 1 }, { "Chip Erase =>FAIL", 1 } } }))
        << "three reasons at most, the most frequent first, ties in text order";
    EXPECT_DOUBLE_EQ(*report.chipRuns[0].YieldPercent(), 100.0 / 6);
    EXPECT_EQ(report.chipRuns[1].fileName, "b.hex");
    EXPECT_DOUBLE_EQ(*report.chipRuns[1].YieldPercent(), 100.0);
    EXPECT_EQ(report.chipRuns[2].chip, "KV192D1");

    std::ostringstream text;
    WriteReport(report, text);
    EXPECT_NE(text.str().find("KV16A08  a.hex         1       5          0   16.7%  Program =>FAIL (2); Blank Check"),
        std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("other commands"), std::string::npos) << text.str();
}

// The yield is passed of passed and failed chip runs: a cancel is neither, and a single erase,
// check, read or compare makes no chip.
TEST(ProductionReportTest, CancelledRunsAndOtherCommandsStandApartFromTheYield)
{
    std::vector<ProductionRow> rows {
        Ran("program", Verdict::Pass),
        Ran("auto", Verdict::Fail, "verify: sums differ"),
        Ran("transfer", Verdict::Pass),
        Ran("auto", Verdict::Cancel, "program: cancelled"),
        Ran("erase", Verdict::Fail, "erase: no answer"),
        Ran("erase", Verdict::Cancel, "erase: cancelled"),
        Ran("read", Verdict::Pass),
        Ran("compare", Verdict::Fail, "compare: 1 byte differs"),
        Ran("verify", Verdict::Pass),
        Ran("program", Verdict::Cancel, "program: cancelled", "c.hex"),
    };
    Report report = BuildReport(rows);
    EXPECT_EQ(report.chipRuns,
        (std::vector<ReportLine> { { "KV16A08", "a.hex", "", 2, 1, 1, { { "verify: sums differ", 1 } } },
            { "KV16A08", "c.hex", "", 0, 0, 1, {} } }))
        << "a cancel gives no reason of failure";
    EXPECT_DOUBLE_EQ(*report.chipRuns[0].YieldPercent(), 200.0 / 3);
    EXPECT_EQ(report.chipRuns[1].YieldPercent(), std::nullopt) << "cancels only: no yield to tell";
    EXPECT_EQ(report.otherCommands,
        (std::vector<ReportLine> { { "KV16A08", "a.hex", "compare", 0, 1, 0, { { "compare: 1 byte differs", 1 } } },
            { "KV16A08", "a.hex", "erase", 0, 1, 1, { { "erase: no answer", 1 } } },
            { "KV16A08", "a.hex", "read", 1, 0, 0, {} }, { "KV16A08", "a.hex", "verify", 1, 0, 0, {} } }));
    for (const ReportLine& line : report.otherCommands)
        EXPECT_EQ(line.YieldPercent(), std::nullopt) << line.command;

    std::ostringstream text;
    WriteReport(report, text);
    EXPECT_EQ(text.str(),
        "chip     file     passed  failed  cancelled   yield  most frequent failures\n"
        "KV16A08  a.hex         2       1          1   66.7%  verify: sums differ (1)\n"
        "KV16A08  c.hex         0       0          1       -  \n"
        "\n"
        "other commands, not in the yield:\n"
        "chip     file   command    passed  failed  cancelled  most frequent failures\n"
        "KV16A08  a.hex  compare         0       1          0  compare: 1 byte differs (1)\n"
        "KV16A08  a.hex  erase           0       1          1  erase: no answer (1)\n"
        "KV16A08  a.hex  read            1       0          0  \n"
        "KV16A08  a.hex  verify          1       0          0  \n");
}

TEST(ProductionReportTest, AJobsRowsAreSummedApartUnderItsName)
{
    std::vector<ProductionRow> rows { Ran("program", Verdict::Pass), Ran("auto", Verdict::Pass),
        Ran("auto", Verdict::Fail, "Program =>FAIL"), Ran("erase", Verdict::Pass) };
    for (size_t i = 1; i < rows.size(); ++i)
        rows[i].origin.job = "line 3";
    Report report = BuildReport(rows);
    ASSERT_EQ(report.chipRuns.size(), 2u);
    EXPECT_EQ(report.chipRuns[0].job, "") << "the rows of no job first";
    EXPECT_EQ(report.chipRuns[1].job, "line 3");
    EXPECT_EQ(report.chipRuns[1].passed, 1u);
    EXPECT_EQ(report.chipRuns[1].failed, 1u);
    ASSERT_EQ(report.otherCommands.size(), 1u);
    EXPECT_EQ(report.otherCommands[0].job, "line 3");
    std::ostringstream text;
    WriteReport(report, text);
    EXPECT_TRUE(text.str().starts_with("job     chip     file")) << text.str();
    EXPECT_NE(text.str().find("\nline 3  KV16A08  a.hex         1       1"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nline 3  KV16A08  a.hex  erase"), std::string::npos) << text.str();
}

TEST(ProductionReportTest, NoRowsNoLines)
{
    EXPECT_EQ(BuildReport({}), Report {});
    std::ostringstream text;
    WriteReport({}, text);
    EXPECT_EQ(text.str(), "chip  file    passed  failed  cancelled   yield  most frequent failures\n");
}

ProductionRow RowAt(std::string time, Verdict result, std::string reason = "", std::string command = "program")
{
    ProductionRow row = Ran(command, result, std::move(reason));
    row.timeUtc = std::move(time);
    return row;
}

TEST(ReportChartsTest, YieldPerHourWithinTwoDaysAndPerDayBeyond)
{
    std::vector<ProductionRow> rows {
        RowAt("2026-12-20T11:59:59.000Z", Verdict::Pass),
        RowAt("2026-12-20T09:00:00.000Z", Verdict::Fail, "Program =>FAIL"),
        RowAt("2026-12-20T11:00:00.000Z", Verdict::Fail, "Program =>FAIL"),
        RowAt("2026-12-22T09:00:00.000Z", Verdict::Pass), // 48 hours after the first: still hourly
        // neither in the yield nor in the period: a cancel and a single erase, days before
        RowAt("2026-12-01T09:00:00.000Z", Verdict::Cancel, "program: cancelled"),
        RowAt("2026-12-02T09:00:00.000Z", Verdict::Fail, "erase: no answer", "erase"),
    };
    EXPECT_EQ(TallyOf<ChartTally>(rows).YieldOverTime(),
        (std::vector<YieldPoint> { { "2026-12-20T09", 0, 1 }, { "2026-12-20T11", 1, 1 }, { "2026-12-22T09", 1, 0 } }));
    rows.push_back(RowAt("2026-12-22T10:00:00.000Z", Verdict::Pass)); // over the month's end below, 49 hours
    rows.push_back(RowAt("2026-11-30T23:00:00.000Z", Verdict::Fail, "Verify =>FAIL"));
    std::vector<YieldPoint> daily = TallyOf<ChartTally>(rows).YieldOverTime();
    EXPECT_EQ(
        daily, (std::vector<YieldPoint> { { "2026-11-30", 0, 1 }, { "2026-12-20", 1, 2 }, { "2026-12-22", 2, 0 } }));
    EXPECT_DOUBLE_EQ(daily[1].YieldPercent(), 100.0 / 3);
    EXPECT_TRUE(ChartTally {}.YieldOverTime().empty());
}

TEST(ReportChartsTest, FailuresByReasonLargestFirstEveryOne)
{
    std::vector<ProductionRow> rows;
    for (const char* reason : { "b", "a", "c", "c", "d", "c", "e", "a" })
        rows.push_back(RowAt("2026-12-20T11:00:00.000Z", Verdict::Fail, reason));
    rows.push_back(RowAt("2026-12-20T11:00:00.000Z", Verdict::Fail, "e", "erase")); // every command's failure
    rows.push_back(RowAt("2026-12-20T11:00:00.000Z", Verdict::Pass));
    rows.push_back(RowAt("2026-12-20T11:00:00.000Z", Verdict::Cancel, "a"));
    EXPECT_EQ(TallyOf<ChartTally>(rows).FailuresByReason(),
        (std::vector<std::pair<std::string, uint64_t>> { { "c", 3 }, { "a", 2 }, { "e", 2 }, { "b", 1 }, { "d", 1 } }));
}

TEST(CsvExportTest, HeaderThenOneQuotedLinePerRow)
{
    ProductionRow row = Row("KV16A08", "my, \"best\".hex", Verdict::Fail, "two\nlines");
    row.timeUtc = "2026-12-20T11:39:38.123Z";
    row.operations = { { "erase", Verdict::Pass }, { "program", Verdict::Fail } };
    row.serial = 1234;
    row.id = "r1";
    row.origin = { "line 3", "1f", "2e" };
    ProductionRow plain = Row("KV16A08", "a.hex", Verdict::Pass);
    plain.id = "r2";
    ProductionRow cancelled = Row("KV16A08", "a.hex", Verdict::Cancel);
    cancelled.id = "r3";
    std::ostringstream csv;
    WriteCsv({ row, plain, cancelled }, csv);
    EXPECT_EQ(csv.str(),
        "id,time_utc,station,port,firmware,chip,file_name,file_size,checksum,config_value,kind,operations,passed,"
        "duration_ms,failure_reason,serial,result,job,job_sha256,image_sha256\r\n"
        "r1,2026-12-20T11:39:38.123Z,,,,KV16A08,\"my, \"\"best\"\".hex\",0,0,0,,erase:PASS program:FAIL,0,0,"
        "\"two\nlines\",1234,FAIL,line 3,1f,2e\r\n"
        "r2,,,,,KV16A08,a.hex,0,0,0,,,1,0,,,PASS,,,\r\n"
        "r3,,,,,KV16A08,a.hex,0,0,0,,,0,0,,,CANCEL,,,\r\n");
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
            .line = "r,,,,,KV16A08,'=1+2,0,0,0,,,0,0,,,FAIL,,,\r\n" },
        { .intent = "each of the other leading characters",
            .fileName = "+A1",
            .station = "@SUM(A1)",
            .reason = "-2+3",
            .line = "r,,'@SUM(A1),,,KV16A08,'+A1,0,0,0,,,0,0,'-2+3,,FAIL,,,\r\n" },
        { .intent = "a tab before a formula",
            .reason = "\t=1",
            .line = "r,,,,,KV16A08,a.hex,0,0,0,,,0,0,'\t=1,,FAIL,,,\r\n" },
        { .intent = "a carriage return first: guarded, then quoted for the line break",
            .reason = "\r=1",
            .line = "r,,,,,KV16A08,a.hex,0,0,0,,,0,0,\"'\r=1\",,FAIL,,,\r\n" },
        { .intent = "guarded and then quoted, its quotes doubled",
            .fileName = "=HYPERLINK(\"http://x\",\"y\")",
            .line = "r,,,,,KV16A08,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",0,0,0,,,0,0,,,FAIL,,,\r\n" },
        { .intent = "a formula character further in, and a space before one",
            .fileName = "a=b.hex",
            .reason = " =1",
            .line = "r,,,,,KV16A08,a=b.hex,0,0,0,,,0,0, =1,,FAIL,,,\r\n" },
        { .intent = "a negative number is a number",
            .configValue = -1,
            .line = "r,,,,,KV16A08,a.hex,0,0,-1,,,0,0,,,FAIL,,,\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ProductionRow row = Row("KV16A08", c.fileName, Verdict::Fail, c.reason);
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

    for (const char* good : { "2026-12-20", "2026-12-20T09:00", "2026-12-20T09:00:00Z", "2026-12-20T09:00:00.005Z",
             "2028-02-29", "2026-12-31T23:59:59" })
        EXPECT_TRUE(IsUtcDateText(good)) << good;
    for (const char* bad :
        { "", "2026-12-2", "20261220", "2026-12-20 09:00", "2026-12-20T9:00", "2026-12-20Z", "yesterday", "2026-02-29",
            "2026-13-01", "2026-00-10", "2026-12-00", "2026-12-20T24:00", "2026-12-20T09:60", "2026-12-20T09:00:60" })
        EXPECT_FALSE(IsUtcDateText(bad)) << bad;
}

} // namespace
} // namespace kvw::production
