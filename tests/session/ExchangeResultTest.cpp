/*
 * Checks the sentence that Reason builds from an ExchangeResult, with one table row for each
 * outcome. A result holds the step, the kind of failure and, where they matter, the block address,
 * the byte that came, the number of bytes received and the time bound. Whole texts are compared,
 * so a change of wording fails here as well.
 */
#include "session/ExchangeResult.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The same kind reads differently by step: NoReply names the block at Step::Block and the
// operation code at Step::OperationCode. A bound of 10000 ms is told as 10 s, while 300 ms stays
// in milliseconds.
TEST(ExchangeResult, ReasonNamesTheKindTheStepAndTheBlock)
{
    struct Case {
        const char* intent;
        // Failed() serves where step, kind and perhaps an address are enough; rows that need a
        // reply, a received count or a bound name their fields, and those left out keep their
        // defaults.
        ExchangeResult result;
        // Not every field that is set shows up in the text: the missing echo leaves out its reply
        // 0x07, and the cancelled row its block 0x200. LineGone names a block only in the row that
        // gives one, 0x400.
        const char* reason;
    } cases[] = {
        { "a pass has none", ExchangeResult::Passed(), "" },
        { "silence after a block, with the bound in seconds",
            { .step = Step::Block, .kind = Failure::NoReply, .address = 0x1200, .boundMs = 10000 },
            "no answer from the Writer after block 0x1200 within 10 s" },
        { "a short bound in milliseconds", { .step = Step::OperationCode, .kind = Failure::NoReply, .boundMs = 300 },
            "no answer from the Writer to the operation code within 300 ms" },
        { "the byte that came instead", { .step = Step::Status, .kind = Failure::WrongStatus, .reply = 0x55 },
            "the Writer answered 0x55 for the final status" },
        { "a firmware block header",
            { .step = Step::BlockHeader, .kind = Failure::WrongStatus, .address = 0xFC00, .reply = 0x12 },
            "the Writer answered 0x12 to the header of block 0xFC00" },
        { "a block that kept arriving short, with how much came the last time",
            { .step = Step::Block, .kind = Failure::CameShort, .address = 0x1200, .received = 168 },
            "block 0x1200 arrived short 3 times (168 of 512 bytes)" },
        { "no echo", { .step = Step::OperationCode, .kind = Failure::NoEcho, .reply = 0x07 },
            "the Writer did not echo the operation code" },
        { "a port that never opened", ExchangeResult::Failed(Step::OperationCode, Failure::LineGone),
            "the port is not open or its device has gone" },
        { "a device that vanished mid-read", ExchangeResult::Failed(Step::Block, Failure::LineGone, 0x400),
            "the port is not open or its device has gone at block 0x400" },
        { "sums", ExchangeResult::Failed(Step::Verdict, Failure::SumsDiffer),
            "the Writer's sum differs from the program's" },
        { "missing packet", ExchangeResult::Failed(Step::CommandPacket, Failure::PacketMissing),
            "the chip's command file cannot be read" },
        { "malformed packet", ExchangeResult::Failed(Step::CommandPacket, Failure::PacketMalformed),
            "the chip's command file is malformed" },
        { "buffer", ExchangeResult::Failed(Step::Store, Failure::BufferUnavailable),
            "the buffer image is not available" },
        { "cancel says only that", ExchangeResult::Failed(Step::Block, Failure::Cancelled, 0x200), "cancelled" },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(Reason(c.result), c.reason) << c.intent;
}

} // namespace
} // namespace kvw
