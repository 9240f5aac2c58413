// The firmware loader: entered with 0x22, commands ended by the guard, blocks from the top
// address down, each answered with its sum.

#include <numeric>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"

namespace kvw::test {
namespace {

// Takes the command by value, so the guard is added to a copy and the caller's bytes stay as they
// were.
Bytes Guarded(Bytes command)
{
    command.insert(command.end(), kLoaderGuard.begin(), kLoaderGuard.end());
    return command;
}

uint8_t High(uint32_t value)
{
    return static_cast<uint8_t>(value >> 8);
}

// Names the block by its last address and by the address just below its first. Block 0x200 gives
// 03 FF and 01 FF. For block 0, address - 1 wraps around to 0xFFFFFFFF, whose High is 0xFF, so the
// second pair is FF FF.
Bytes BlockHeader(uint32_t address)
{
    return Guarded({ kLoaderBlockHeader, High(address + 0x1FF), 0xFF, High(address - 1), 0xFF });
}

// Keeps the low 8 bits of the total, the one byte the loader answers with.
uint8_t Sum(const Bytes& bytes)
{
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

class LoaderSession : public SimFixture {
protected:
    // Must come before any loader command. The first code is echoed like other operation codes;
    // the second confirms it and is not waited on for a reply, so WaitIdle makes sure it has been
    // handled before InLoader is asked.
    void Enter(sim::SimConfig config = {})
    {
        StartSim(config);
        ASSERT_EQ(Exchange({ kOpEnterLoader }, 1), Bytes { kOpEnterLoader });
        pc->Send({ kOpEnterLoader });
        ASSERT_TRUE(sim->WaitIdle());
        ASSERT_TRUE(sim->InLoader());
    }

    // One block: header, its 0xAA, the data highest address first, and the sum reply.
    uint8_t SendBlock(uint32_t address, const Bytes& data)
    {
        // The header has to be accepted before the data goes out.
        EXPECT_EQ(Exchange(BlockHeader(address), 1), Bytes { kLoaderPassed });
        Bytes reversed(data.rbegin(), data.rend());
        Bytes reply = Exchange(reversed, 1);
        // With no reply the result is 0, the same as for a real sum of 0.
        return reply.empty() ? 0 : reply[0];
    }
};

TEST_F(LoaderSession, ProgramsBlocksFromTheTopDownAndLeaves)
{
    Enter();
    EXPECT_EQ(Exchange(Guarded({ kLoaderVersionQuery, 0xFF }), 1), Bytes { kLoaderKind4Version });
    // Room for two bytes but one expected: this loader reports its erase once, with no busy byte
    // before it.
    EXPECT_EQ(Exchange(Guarded({ kLoaderErase }), 2, kSilenceMs), Bytes { kLoaderPassed });

    EXPECT_EQ(SendBlock(0x200, Block(1)), Sum(Block(1)));
    EXPECT_EQ(SendBlock(0, Block(2)), Sum(Block(2)));
    pc->Send(Guarded({ kLoaderLeave, 0xFF, 0xFF }));
    EXPECT_TRUE(pc->Receive(1, kSilenceMs).empty()) << "leaving is not answered";

    Bytes firmware = sim->Firmware();
    // Block(2) comes first because it was sent to address 0, although it was sent last.
    EXPECT_EQ(Bytes(firmware.begin(), firmware.begin() + 0x400), Join({ Block(2), Block(1) }));
    // The byte just above the two blocks still has its erased value.
    EXPECT_EQ(firmware[0x400], 0xFF);
    EXPECT_FALSE(sim->InLoader());
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 }) << "the Writer answers as usual again";
}

TEST_F(LoaderSession, WrongSumOnDemandIsFollowedByRepeatAndResend)
{
    Enter({ .faults = { .wrongLoaderSums = 1 } });
    // The loader's answer is one too high, modulo 256, although the data was sent correctly.
    EXPECT_EQ(SendBlock(0xFC00, Block(3)), static_cast<uint8_t>(Sum(Block(3)) + 1));
    // The repeat command names the block by its last address alone: 0xFC00 + 0x1FF is 0xFDFF, so
    // FD FF. The whole block then follows again, header included.
    EXPECT_EQ(Exchange(Guarded({ kLoaderBlockRepeat, High(0xFC00 + 0x1FF), 0xFF }), 1), Bytes { kLoaderPassed });
    EXPECT_EQ(SendBlock(0xFC00, Block(3)), Sum(Block(3))) << "only the first sum is off";
}

TEST_F(LoaderSession, BusyLoaderAsksForASecondQueryAndReportsItsErase)
{
    Enter({ .busyReplies = true, .loaderVersion = kLoaderKind2Version });
    // The first query gets no version, only the request to ask again, which takes a different
    // command.
    EXPECT_EQ(Exchange(Guarded({ kLoaderVersionQuery, 0xFF }), 1), Bytes { kLoaderAskAgain });
    EXPECT_EQ(Exchange(Guarded({ kLoaderVersionQueryAgain, 0xFF }), 1), Bytes { kLoaderKind2Version });
    EXPECT_EQ(Exchange(Guarded({ kLoaderErase }), 2), (Bytes { kLoaderEraseBusy, kLoaderPassed }));
    EXPECT_EQ(Exchange({ kLoaderPassed }, 1), Bytes { kLoaderPassed }) << "kind 2 confirms its erase twice";
    EXPECT_EQ(Exchange({ kLoaderPassed }, 1), Bytes { kLoaderPassed });
}

TEST_F(LoaderSession, CommandsWithoutTheGuardOrAValidBlockAreNotTaken)
{
    Enter();
    EXPECT_TRUE(Exchange({ kLoaderVersionQuery, 0xFF, 0x00, 0x00 }, 1, kSilenceMs).empty()) << "wrong guard";
    // A last address of 0x2FF puts the start at 0x100, which is not a multiple of the 512-byte
    // block.
    EXPECT_EQ(Exchange(Guarded({ kLoaderBlockHeader, 0x02, 0xFF, 0x00, 0xFF }), 1), Bytes { kStatusRefused })
        << "0x100 is not a block address";
    // Neither the badly guarded command nor the refused header leaves anything behind that would
    // spoil the next command.
    EXPECT_EQ(Exchange(Guarded({ kLoaderVersionQuery, 0xFF }), 1), Bytes { kLoaderKind4Version });
}

} // namespace
} // namespace kvw::test
