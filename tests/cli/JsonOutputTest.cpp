// kvw7310-cli --json against the simulated Writer: every event its schema file allows, the log's
// lines, the commands' results with the kind of what decided them, and the summary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "cli/JsonEvents.h"
#include "production/RowFields.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/cli/SchemaCheck.h"

namespace kvw {
namespace {

using Json = nlohmann::json;

constexpr size_t kChipSize = 16 * 1024; // KV16A08
// As the wrongStatus fault it makes erase the command that fails, while the connection before it
// still succeeds.
constexpr int kEraseCode = 0x00;

class JsonOutputTest : public test::CliRunFixture {
protected:
    void SetUp() override
    {
        CliRunFixture::SetUp();
        // Checked first, because without the schema the checks in Events would have nothing to
        // measure against.
        ASSERT_TRUE(schema.Loaded()) << KVW_EVENTS_SCHEMA;
        // The image fills the chip with a byte the simulated chip does not start with, which the
        // compare case relies on.
        folder.Write("image.bin", std::string(kChipSize, '\x5A'));
    }

    test::CliRunResult Run(std::vector<std::string> args)
    {
        // These words go before the test's own. Without a --port among those, the events come from
        // COM1.
        args.insert(args.begin(), { "--json", "--chip", "KV16A08" });
        return RunCommand(cli::RunHeadless, args);
    }

    // The events of a run's stdout, each checked against the schema.
    std::vector<Json> Events(const std::string& out)
    {
        std::vector<Json> events = test::JsonLines(out);
        for (const Json& event : events) {
            // A line that does not parse arrives as a discarded value, not as an exception. EXPECT
            // lets the loop go on, so one run shows all its bad lines.
            EXPECT_FALSE(event.is_discarded()) << "not JSON:\n" << out;
            EXPECT_EQ(schema.Problem(event), "") << event.dump();
        }
        return events;
    }

    static std::vector<Json> Named(const std::vector<Json>& events, const std::string& name, const std::string& port)
    {
        std::vector<Json> named;
        for (const Json& event : events) {
            // The summary has "ports" but no "port", so value gives "" for it and it matches no
            // port name. The order of the events is kept.
            if (event.value("event", "") == name && event.value("port", "") == port)
                named.push_back(event);
        }
        return named;
    }

    static std::vector<std::string> Texts(const std::vector<Json>& lines)
    {
        std::vector<std::string> texts;
        for (const Json& line : lines)
            texts.push_back(line.at("text"));
        return texts;
    }

    static Json Tally(int passed, int failed, int cancelled)
    {
        // The numbers count commands, not Writers or chips: connect and erase both passing on one
        // port give 2, 0, 0.
        return { { "passed", passed }, { "failed", failed }, { "cancelled", cancelled } };
    }

    test::SchemaCheck schema { KVW_EVENTS_SCHEMA };
};

TEST_F(JsonOutputTest, APassingRunTellsItsLinesItsResultsAndASummaryAndNothingElse)
{
    test::CliRunResult run = Run({ "connect", "erase" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    std::vector<Json> events = Events(run.out);
    ASSERT_FALSE(events.empty());

    // The whole list is compared, so a line too many, missing or out of order fails, not only a
    // wrong text.
    EXPECT_EQ(Texts(Named(events, "line", "COM1")),
        (std::vector<std::string> { "     Connect Success", "KVW7310 Firmware V3.7", "KVW7310  Firmware Version : 3.7",
            "ERASE...", "Chip Erase =>PASS" }));
    std::vector<Json> results = Named(events, "result", "COM1");
    // Here connect is a command of its own and has a result. The start-up connection of a run
    // without it leaves none when it succeeds, as the other tests' counts show.
    ASSERT_EQ(results.size(), 2u) << run.out;
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].at("command"), i == 0 ? "connect" : "erase");
        EXPECT_EQ(results[i].at("result"), "PASS");
        EXPECT_FALSE(results[i].contains("reason")) << results[i];
        EXPECT_FALSE(results[i].contains("serial")) << "nothing was stamped: " << results[i];
    }
    // back() also checks the place: the summary has to be the last event of the output.
    EXPECT_EQ(events.back(), (Json { { "event", "summary" }, { "ports", { { "COM1", Tally(2, 0, 0) } } } }));
    EXPECT_EQ(run.err.find("Connect Success"), std::string::npos) << "the verdict is told once:\n" << run.err;
}

TEST_F(JsonOutputTest, AFailureNamesItsKindFromTheOutcome)
{
    struct Case {
        const char* name;
        sim::Faults faults;
        std::vector<std::string> args;
        const char* command;
        const char* kind;
    };
    // The three kinds arise in different places: in the Writer's answer, before programming for
    // want of a file, and in comparing data on a chip that was never programmed.
    const Case cases[] = {
        { "the Writer's status", { .wrongStatus = kEraseCode }, { "erase" }, "erase", "wrong-status" },
        { "no target file", {}, { "program" }, "program", "no-file" },
        { "other bytes on the chip", {}, { "--open", folder.File("image.bin"), "compare" }, "compare", "differs" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // One simulated Writer serves all the cases, so each sets its own faults; otherwise the
        // first one's wrong status would stay on.
        sim->SetFaults(each.faults);
        test::CliRunResult run = Run(each.args);
        EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
        std::vector<Json> events = Events(run.out);
        std::vector<Json> results = Named(events, "result", "COM1");
        ASSERT_EQ(results.size(), 1u) << run.out;
        EXPECT_EQ(results[0].at("command"), each.command);
        EXPECT_EQ(results[0].at("result"), "FAIL");
        EXPECT_EQ(results[0].at("reason").at("kind"), each.kind);
        EXPECT_NE(results[0].at("reason").at("text"), "");
        EXPECT_EQ(events.back().at("ports"), (Json { { "COM1", Tally(0, 1, 0) } }));
    }
}

TEST_F(JsonOutputTest, AGangTellsEachWriterByItsPortAndCountsEach)
{
    // This second Writer becomes COM2 and fails its erase, while the fixture's own, COM1, has no
    // fault. It must live until the run is over.
    sim::WriterSim failing(sim::SimConfig {
        .programFolder = folder.path(), .chipName = "KV16A08", .faults = { .wrongStatus = kEraseCode } });
    ASSERT_TRUE(failing.Start());
    ASSERT_TRUE(failing.LinkAs(folder.File("ports/COM2")));

    test::CliRunResult run = Run({ "--port", "1,2", "--open", folder.File("image.bin"), "erase", "program" });
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    std::vector<Json> events = Events(run.out);
    ASSERT_FALSE(events.empty());

    // COM1 goes on to program although COM2 has failed: a failure stops only its own Writer.
    std::vector<Json> passing = Named(events, "result", "COM1");
    ASSERT_EQ(passing.size(), 2u) << run.out;
    EXPECT_EQ(passing[0].at("command"), "erase");
    EXPECT_EQ(passing[1].at("command"), "program");
    EXPECT_EQ(passing[1].at("result"), "PASS");
    std::vector<Json> failed = Named(events, "result", "COM2");
    ASSERT_EQ(failed.size(), 1u) << "a Writer stops at its first failure:\n" << run.out;
    EXPECT_EQ(failed[0].at("command"), "erase");
    EXPECT_EQ(failed[0].at("result"), "FAIL");
    EXPECT_EQ(failed[0].at("reason").at("kind"), "wrong-status");

    std::vector<std::string> com2 = Texts(Named(events, "line", "COM2"));
    EXPECT_NE(std::ranges::find(com2, "Chip Erase =>FAIL"), com2.end()) << run.out;
    EXPECT_EQ(std::ranges::find(com2, "Program =>PASS"), com2.end()) << run.out;
    // COM2 counts a single failure; the program command it never reached is in none of its three
    // numbers.
    EXPECT_EQ(events.back(),
        (Json { { "event", "summary" }, { "ports", { { "COM1", Tally(2, 0, 0) }, { "COM2", Tally(0, 1, 0) } } } }));
    EXPECT_NE(run.err.find("COM2: reason: "), std::string::npos) << "messages stay on stderr:\n" << run.err;
}

// A Writer that never answers the start-up connection ends with a connect result of its own, in a
// single run and in a gang, so that a script sees why nothing more ran.
TEST_F(JsonOutputTest, AWriterThatNeverConnectsEndsWithAConnectResult)
{
    // Nothing is linked as COM3, so no Writer answers there. In the second round COM1 does have
    // one, and the run as a whole must still not end with OK.
    for (const char* ports : { "3", "1,3" }) {
        SCOPED_TRACE(ports);
        test::CliRunResult run = Run({ "--port", ports, "erase" });
        EXPECT_NE(run.status, cli::kExitOk) << run.err;
        std::vector<Json> events = Events(run.out);
        std::vector<Json> results = Named(events, "result", "COM3");
        ASSERT_EQ(results.size(), 1u) << run.out;
        // Only erase was asked for, yet the result names connect, the step that failed.
        EXPECT_EQ(results[0].at("command"), "connect");
        EXPECT_EQ(results[0].at("result"), "FAIL");
        EXPECT_FALSE(results[0].at("reason").at("text").get<std::string>().empty()) << run.out;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().at("ports").at("COM3"), Tally(0, 1, 0)) << run.out;
    }
}

TEST_F(JsonOutputTest, AStampedSerialNumberTravelsInTheResult)
{
    test::CliRunResult run
        = Run({ "--open", folder.File("image.bin"), "--serial", "0x8:4:le:1000", "erase", "program", "verify" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    std::vector<Json> results = Named(Events(run.out), "result", "COM1");
    ASSERT_EQ(results.size(), 3u) << run.out;
    EXPECT_FALSE(results[0].contains("serial")) << "erase stamps nothing: " << results[0];
    EXPECT_EQ(results[1].at("serial"), 1000);
    EXPECT_EQ(results[2].at("serial"), 1000) << "verify checks the number just stamped";
    std::vector<uint8_t> memory = sim->Memory();
    // 1000 is 0x03E8, stored low byte first: 0xE8 = 232 at address 8 and 0x03 at 9, which gives
    // 232 + 3 * 256 = 1000. Unstamped, both bytes would be 0x5A from the image.
    EXPECT_EQ(memory[8] | memory[9] << 8, 1000);
}

TEST_F(JsonOutputTest, ReportWritesEachRowAsAnObjectNamedAsTheCsvColumns)
{
    ASSERT_EQ(Run({ "--open", folder.File("image.bin"), "--serial", "0x8:4:le:7", "program" }).status, cli::kExitOk);
    // Set only after the first run, so that the station holds one passed row with a number and one
    // failed row without.
    sim->SetFaults({ .wrongStatus = kEraseCode });
    ASSERT_EQ(Run({ "erase" }).status, cli::kExitFailed);
    std::vector<production::ProductionRow> stored = StationRows();
    ASSERT_EQ(stored.size(), 2u);

    test::CliRunResult report = RunCommand(cli::RunReport, { "--json" });
    EXPECT_EQ(report.status, cli::kExitOk) << report.err;
    std::vector<Json> rows = test::JsonLines(report.out);
    ASSERT_EQ(rows.size(), stored.size()) << report.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A report row is no event, so it is checked against the schema's own "row" definition.
        EXPECT_EQ(schema.Problem(rows[i], "row"), "") << rows[i];
        std::vector<std::string> names;
        // items() walks the fields in alphabetical order, which is why the column names are sorted
        // before the comparison.
        for (const auto& [name, value] : rows[i].items())
            names.push_back(name);
        std::vector<std::string> columns;
        for (const production::RowColumn& column : production::RowColumns())
            columns.emplace_back(column.name);
        std::ranges::sort(columns); // an object's fields come in no order of their own
        EXPECT_EQ(names, columns);
        EXPECT_EQ(rows[i].at("id"), stored[i].id);
        // The number matters: JSON true does not equal 1, so a boolean here would fail.
        EXPECT_EQ(rows[i].at("passed"), stored[i].passed() ? 1 : 0);
        EXPECT_EQ(rows[i].at("duration_ms"), stored[i].durationMs);
    }
    EXPECT_EQ(rows[0].at("serial"), 7);
    // The field is present and null, unlike in a result event, which leaves serial out; a report
    // row always has all its columns.
    EXPECT_EQ(rows[1].at("serial"), nullptr) << "a failed chip has no number";
    EXPECT_EQ(rows[1].at("operations"), "erase:FAIL");

    // The two formats exclude each other, and asking for both is a usage error.
    EXPECT_EQ(RunCommand(cli::RunReport, { "--json", "--csv" }).status, cli::kExitUsage);
}

// The schema names what the program can say: every command of the table, every kind of reason.
TEST_F(JsonOutputTest, TheSchemaNamesEveryCommandAndEveryKindOfReason)
{
    std::vector<std::string> commands;
    for (const CommandRow& row : kCommands)
        commands.emplace_back(row.name);
    // Arrays compare in order, so the schema has to list the commands in the order of the table. A
    // new command has to go into both.
    EXPECT_EQ(schema.Definition("result").at("properties").at("command").at("enum"), Json(commands));

    std::vector<std::string> kinds;
    // The loop needs NoEcho and Cancelled to be the two ends of an unbroken range. A value added
    // after Cancelled is not visited until the bound moves. The step is the same throughout, so
    // only the failure varies.
    for (int failure = static_cast<int>(Failure::NoEcho); failure <= static_cast<int>(Failure::Cancelled); ++failure)
        kinds.push_back(
            cli::ReasonKind(Outcome::Of(ExchangeResult::Failed(Step::Block, static_cast<Failure>(failure)))));
    // The causes follow the failures in the same list, and the schema must keep that order. The
    // same condition on the range holds here, from SkippedChip to BufferFile.
    for (int cause = static_cast<int>(Cause::SkippedChip); cause <= static_cast<int>(Cause::BufferFile); ++cause)
        kinds.push_back(cli::ReasonKind(Outcome::Failed(static_cast<Cause>(cause), "words")));
    EXPECT_EQ(schema.Definition("reason").at("properties").at("kind").at("enum"), Json(kinds));
}

} // namespace
} // namespace kvw
