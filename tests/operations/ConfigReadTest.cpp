/*
 * Reads one configuration byte through ReadConfig and checks the packet sent, the value returned
 * and the warnings shown. The tests go through ReadN, which joins the failure kind and the value
 * so that both are compared at once. A wrong echo, a missing reply and a missing command file each
 * have to end in their own way.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "session/ConfigRead.h"
#include "tests/operations/WriterBench.h"

namespace kvw {
namespace {

using test::WriterBench;

// The value read, or the failure's kind.
struct Read {
    Failure kind;
    int value;
    bool operator==(const Read&) const = default;
};

Read ReadN(WriterBench& bench, int32_t n)
{
    // Starts at 0, so a read that fails without delivering a value compares as 0.
    uint8_t value = 0;
    ExchangeResult result = ReadConfig(*bench.engine, "TQ512031", n, value);
    return { result.kind, value };
}

TEST(ConfigRead, SendsTheShownNAndShowsTheReplyInDecimal)
{
    WriterBench bench("TQ512031");
    ASSERT_TRUE(bench.started);
    bench.sim->SetConfigValue(0xC8);
    // N travels as the plain byte 12 in packet byte 1, and the reply 0xC8 comes back as 200.
    EXPECT_EQ(ReadN(bench, 12), (Read { Failure::None, 200 }));
    sim::ExchangeRecord exchange = bench.sim->LastExchange();
    EXPECT_EQ(exchange.code, 0x07);
    ASSERT_GE(exchange.packet.size(), 8u);
    EXPECT_EQ(exchange.packet[1], 12);
    EXPECT_EQ(
        std::vector<uint8_t>(exchange.packet.begin() + 2, exchange.packet.begin() + 8), std::vector<uint8_t>(6, 0));
    EXPECT_TRUE(bench.prompts.shown.empty());
}

TEST(ConfigRead, WrongEchoWarnsAndGoesOn)
{
    WriterBench bench("TQ512031", { .wrongEchoFor = 0x07 });
    ASSERT_TRUE(bench.started);
    (void)ReadN(bench, 3);
    // One warning only, and the result is left unchecked: this test is about the message.
    ASSERT_EQ(bench.prompts.shown.size(), 1u);
    EXPECT_EQ(bench.prompts.shown[0].text, "Check Command Error!");
    EXPECT_EQ(bench.prompts.shown[0].caption, "Configure Setting");
    EXPECT_EQ(bench.prompts.shown[0].icon, MessageIcon::Warning);
}

TEST(ConfigRead, NoReplyShowsNoValueButTheWarning)
{
    // Silent from the packet on: the echo is the last byte the program gets.
    WriterBench bench("TQ512031", { .silentAfter = 2 });
    ASSERT_TRUE(bench.started);
    // The echo of code 0x07 is the last byte received; taking it for the reply would give the
    // value 7.
    EXPECT_EQ(ReadN(bench, 3), (Read { Failure::NoReply, 0 })) << "not the echo's 7";
    EXPECT_EQ(bench.prompts.Texts(), std::vector<std::string> { "Check Command Error!" });
}

TEST(ConfigRead, MissingCommandFileEndsWithoutWaiting)
{
    WriterBench bench("TQ512031");
    ASSERT_TRUE(bench.started);
    std::remove(bench.folder.File("TQ512031_Program.kcs").c_str());
    // Taken from the bench's clock just before the call, so that the start-up of the bench does
    // not count against the limit.
    uint64_t before = bench.clock.NowMs();
    EXPECT_EQ(ReadN(bench, 3), (Read { Failure::PacketMissing, 0 }));
    EXPECT_LT(bench.clock.NowMs() - before, uint64_t { WriterBench::kFirstByteMs }) << "no reply is awaited";
    EXPECT_EQ(bench.prompts.Texts(), std::vector<std::string> { "Open Command File FAIL!" });
}

} // namespace
} // namespace kvw
