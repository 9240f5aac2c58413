#include <gtest/gtest.h>

#include <chrono>

#include "files/BufferCommands.h"
#include "production/ProductionRecorder.h"
#include "production/RefusedStore.h"
#include "tests/operations/WriterBench.h"

namespace kvw::production {
namespace {

// A store the build cannot use refuses every recorded command before the chip, with its reason,
// whether or not a serial number is to be stamped.
TEST(RecorderRefusalTest, AStoreThatCannotBeUsedRefusesBeforeTheChip)
{
    for (bool stamps : { false, true }) {
        test::WriterBench bench("KV16A08");
        ASSERT_TRUE(bench.started);
        bench.folder.Write("image.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
        OpenIntoBuffer(*bench.doc, { bench.folder.File("image.hex") }, bench.prompts);
        RefusedStore store("no line server in this build");
        ProductionRecorder recorder(
            *bench.app, store, bench.clock, "station", [] { return std::chrono::system_clock::now(); });
        if (stamps)
            recorder.SetSerial(SerialSetting { .address = 0, .width = 1 });

        for (RecordedRun run : { recorder.RunOperation(Operation::Program), recorder.RunAuto() }) {
            EXPECT_FALSE(run.ran) << stamps;
            EXPECT_EQ(run.outcome.cause, Cause::Refused);
            EXPECT_EQ(Reason(run.outcome), "no line server in this build");
        }
        EXPECT_EQ(bench.sim->LastExchange().code, -1) << "nothing reached the Writer";
        EXPECT_TRUE(bench.Log().empty());
    }
}

} // namespace
} // namespace kvw::production
