#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "files/BufferCommands.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionRecorder.h"
#include "production/RefusedStore.h"
#include "tests/operations/WriterBench.h"

namespace kvw::production {
namespace {

// A store that cannot take a row (one this build cannot use, a Production.db that is damaged or
// is no file) refuses every recorded command before the chip, with what is wrong and how to
// recover, whether or not a serial number is to be stamped.
TEST(RecorderRefusalTest, AStoreThatCannotBeUsedRefusesBeforeTheChip)
{
    struct Case {
        const char* intent;
        std::function<void(test::TempFolder&)> spoil;
        std::vector<std::string> told;
    } cases[] = {
        { "a build without a line server", nullptr, { "no line server in this build" } },
        { "a damaged file", [](test::TempFolder& folder) { folder.Write(kLocalDatabaseName, std::string(4096, 'x')); },
            { "file is not a database", "Production.db aside to start a new one; its numbers would start again" } },
        { "a folder in the file's place",
            [](test::TempFolder& folder) { std::filesystem::create_directory(folder.File(kLocalDatabaseName)); },
            { "Production.db", "aside to start a new one; its numbers would start again" } },
    };
    for (const Case& c : cases) {
        for (bool stamps : { false, true }) {
            SCOPED_TRACE(std::string(c.intent) + (stamps ? ", stamping" : ""));
            test::WriterBench bench("KV16A08");
            ASSERT_TRUE(bench.started);
            bench.folder.Write("image.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
            OpenIntoBuffer(*bench.doc, { bench.folder.File("image.hex") }, bench.prompts);
            if (c.spoil)
                c.spoil(bench.folder);
            RefusedStore refused("no line server in this build");
            ProductionDatabase database(bench.folder.path(), "");
            ProductionStore& store = c.spoil ? database.store() : refused;
            ProductionRecorder recorder(
                *bench.app, store, bench.clock, "station", [] { return std::chrono::system_clock::now(); });
            if (stamps)
                recorder.SetSerial(SerialSetting { .address = 0, .width = 1 });

            for (RecordedRun run : { recorder.RunOperation(Operation::Program), recorder.RunAuto() }) {
                EXPECT_FALSE(run.ran);
                EXPECT_EQ(run.outcome.cause, Cause::Refused);
                std::string told = Reason(run.outcome);
                EXPECT_TRUE(told.starts_with("the production record cannot be used: ")) << told;
                for (const std::string& part : c.told)
                    EXPECT_NE(told.find(part), std::string::npos) << told;
            }
            EXPECT_EQ(bench.sim->LastExchange().code, -1) << "nothing reached the Writer";
            EXPECT_TRUE(bench.Log().empty());
        }
    }
}

} // namespace
} // namespace kvw::production
