// The seven chip operations, the version request and the configuration read, as the program
// would drive them, byte by byte.

#include <numeric>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"

namespace kvw::test {
namespace {

using OperationsTest = SimFixture;

// The parentheses choose the count-and-value constructor; braces would be read as a list of
// elements.
Bytes Filled(uint8_t value)
{
    return Bytes(kTinyChipSize, value);
}

TEST_F(OperationsTest, VersionRequestIsAnsweredWithTheConfiguredByte)
{
    StartSim({ .versionByte = 0xD5 });
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xD5 });
}

TEST_F(OperationsTest, EraseLeavesABlankUnlockedChip)
{
    StartSim();
    Bytes memory = Filled(0xFF);
    // Address 700 lies in the second 512-byte block, so a blank check that looked only at the
    // first would wrongly pass.
    memory[700] = 0x00;
    sim->SetMemory(memory);

    Begin(kOpBlankCheck, kBlankPacket);
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusRefused }) << "one byte programmed is not blank";

    // The chip is locked first so that the unlocked state checked after the erase is the erase's
    // doing.
    Begin(kOpLock, kLockPacket);
    ASSERT_EQ(pc->Receive(1), Bytes { kStatusPassed });
    Begin(kOpErase, kErasePacket);
    // Two bytes are asked for although one is expected: a busy byte before the result, or anything
    // after it, would show up here.
    EXPECT_EQ(pc->Receive(2, kSilenceMs), Bytes { kStatusPassed });
    EXPECT_EQ(sim->Memory(), Filled(0xFF));
    EXPECT_FALSE(sim->Locked());

    Begin(kOpBlankCheck, kBlankPacket);
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusPassed });
}

TEST_F(OperationsTest, BusyEraseReportsItsStartBeforeTheResult)
{
    StartSim({ .busyReplies = true });
    Begin(kOpErase, kErasePacket);
    // The macro would split its arguments at the comma inside the braces, so the list needs its
    // own parentheses.
    EXPECT_EQ(pc->Receive(2), (Bytes { kStatusBusy, kStatusPassed }));
}

TEST_F(OperationsTest, ProgrammedBlocksComeBackThroughReadAll)
{
    StartSim();
    // 0x3FF is 1023, the last address of the 1024-byte chip, so the packet announces two blocks.
    Bytes packet = ProgramPacket(3, 0x3FF);
    Begin(kOpProgram, packet);
    pc->Send(Join({ Block(1), Block(2) }));
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusPassed });
    EXPECT_EQ(sim->Memory(), Join({ Block(1), Block(2) }));
    EXPECT_EQ(sim->LastExchange().packet, packet);

    Begin(kOpReadAll, kReadAllPacket);
    for (uint8_t seed : { uint8_t { 1 }, uint8_t { 2 } }) {
        EXPECT_EQ(pc->Receive(kBlockSize), Block(seed));
        // The program confirms a block by sending its last byte back: 64 for Block(1), since (511
        // * 7 + 1) % 251 = 64, and 65 for Block(2). The status comes before the next block.
        EXPECT_EQ(Exchange({ Block(seed).back() }, 1), Bytes { kStatusPassed });
    }
    EXPECT_TRUE(pc->Receive(1, kSilenceMs).empty()) << "a 1 KB chip has two blocks";

    // This packet carries 0 as its configuration value, so the 3 in the reply cannot be an echo of
    // it.
    Begin(kOpConfigRead, ProgramPacket(0, 0));
    Bytes reply = pc->Receive(kProgramPacketLength);
    ASSERT_EQ(reply.size(), kProgramPacketLength) << "the reply is as long as the packet";
    EXPECT_EQ(reply[0], 3) << "the configuration value of the last program";
}

TEST_F(OperationsTest, ProgramTakesTheBlocksUpToTheLastByteAddress)
{
    StartSim();
    // 0x1FF is 511, so a single block reaches the last address. A simulator that always took two
    // would still be waiting, and the status below would time out.
    Begin(kOpProgram, ProgramPacket(0, 0x1FF));
    pc->Send(Block(5));
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusPassed }) << "one block, then the status at once";
    EXPECT_EQ(sim->Memory(), Join({ Block(5), Bytes(kBlockSize, 0xFF) }));
}

TEST_F(OperationsTest, ConfigurationReadReportsTheValueSetForTheChip)
{
    StartSim();
    sim->SetConfigValue(0xC8);
    // The N sent (12) differs from the value set (0xC8), which tells the chip's value in the reply
    // from an echo of the packet.
    Begin(kOpConfigRead, ProgramPacket(12, 0));
    EXPECT_EQ(pc->Receive(kProgramPacketLength).at(0), 0xC8);
    EXPECT_EQ(sim->LastExchange().packet.at(1), 12) << "the N the program sent";
}

TEST_F(OperationsTest, VerifySendsTheChipSumWaitingForEachPollByte)
{
    StartSim();
    Bytes memory(kTinyChipSize);
    // The value wraps after 255, so the chip holds four runs of 0 to 255, together 4 * 32640 =
    // 0x01FE00. Raising byte 0 from 0 to 0xFF gives 0x01FEFF, whose three bytes all differ, so a
    // wrong order cannot pass.
    std::iota(memory.begin(), memory.end(), uint8_t { 0 });
    memory[0] = 0xFF;
    sim->SetMemory(memory);
    // The start value's type is the type of the running sum; 0u keeps it from being cut to a byte.
    const uint32_t sum = std::accumulate(memory.begin(), memory.end(), 0u); // 0x01FEFF
    const uint8_t poll = kVerifyPacket[0];

    Begin(kOpVerify, kVerifyPacket);
    EXPECT_EQ(pc->Receive(1), Bytes { static_cast<uint8_t>(sum >> 16) });
    EXPECT_TRUE(pc->Receive(1, kSilenceMs).empty()) << "the middle byte waits for a poll byte";
    EXPECT_EQ(Exchange({ poll }, 1), Bytes { static_cast<uint8_t>(sum >> 8) });
    EXPECT_TRUE(pc->Receive(1, kSilenceMs).empty()) << "the low byte waits for a poll byte";
    EXPECT_EQ(Exchange({ poll }, 1), Bytes { static_cast<uint8_t>(sum) });
    pc->Send({ kVerdictDiffer });

    // The verdict gets no reply, so only this wait ensures that the simulator has taken it before
    // the record is read.
    ASSERT_TRUE(sim->WaitIdle());
    sim::ExchangeRecord last = sim->LastExchange();
    EXPECT_EQ(last.code, kOpVerify);
    EXPECT_EQ(last.pollBytes, (Bytes { poll, poll }));
    EXPECT_EQ(last.verdict, kVerdictDiffer);
}

TEST_F(OperationsTest, ReadAllSendsABlockAgainUntilItIsConfirmed)
{
    // With 2, the first two confirmations are refused even though they are right, and the same
    // block must come again each time.
    StartSim({ .faults = { .refuseReadBlock = 2 } });
    sim->SetMemory(Join({ Block(1), Block(2) }));
    Begin(kOpReadAll, kReadAllPacket);

    for (int refusal = 0; refusal < 2; ++refusal) {
        EXPECT_EQ(pc->Receive(kBlockSize), Block(1));
        EXPECT_EQ(Exchange({ Block(1).back() }, 1), Bytes { kStatusRefused }) << "refused on demand";
    }
    EXPECT_EQ(pc->Receive(kBlockSize), Block(1));
    EXPECT_EQ(Exchange({ Block(1).back() }, 1), Bytes { kStatusPassed });

    EXPECT_EQ(pc->Receive(kBlockSize), Block(2));
    // Here the refusal is earned: 66 is sent where 65 is due. The cast is needed because the
    // addition yields an int, which braces would not narrow to a byte.
    EXPECT_EQ(Exchange({ static_cast<uint8_t>(Block(2).back() + 1) }, 1), Bytes { kStatusRefused })
        << "a confirmation that is not the block's last byte";
    EXPECT_EQ(pc->Receive(kBlockSize), Block(2));
    EXPECT_EQ(Exchange({ Block(2).back() }, 1), Bytes { kStatusPassed });
}

TEST_F(OperationsTest, TransferReplacesTheChipAndReportsTheSumOfWhatArrived)
{
    StartSim();
    // Locking first makes the unlocked state at the end evidence of the erase.
    Begin(kOpLock, kLockPacket);
    ASSERT_EQ(pc->Receive(1), Bytes { kStatusPassed });

    const Bytes image = Join({ Block(3), Block(4) });
    const uint32_t sum = std::accumulate(image.begin(), image.end(), 0u);
    // Unlike in the verify test, the poll byte is not the packet's first byte (0x50), so the
    // recorded 0x0F can only come from the two exchanges below.
    const uint8_t autoOperations = 0x0F;
    Begin(kOpTransfer, TransferPacket(5));
    pc->Send(image);
    EXPECT_EQ(pc->Receive(1), Bytes { static_cast<uint8_t>(sum >> 16) });
    EXPECT_EQ(Exchange({ autoOperations }, 1), Bytes { static_cast<uint8_t>(sum >> 8) });
    EXPECT_EQ(Exchange({ autoOperations }, 1), Bytes { static_cast<uint8_t>(sum) });
    pc->Send({ kVerdictEqual });

    // As after a verify, nothing answers the verdict; memory and record are compared only once the
    // exchange is over.
    ASSERT_TRUE(sim->WaitIdle());
    EXPECT_EQ(sim->Memory(), image);
    EXPECT_FALSE(sim->Locked()) << "the transfer erases the chip first";
    EXPECT_EQ(sim->ConfigValue(), 5);
    EXPECT_EQ(sim->LastExchange().pollBytes, (Bytes { autoOperations, autoOperations }));
    EXPECT_EQ(sim->LastExchange().verdict, kVerdictEqual);
}

TEST_F(OperationsTest, LockedChipRefusesProgramAndReadsAsZeros)
{
    StartSim();
    const Bytes contents = Join({ Block(1), Block(2) });
    sim->SetMemory(contents);
    Begin(kOpLock, kLockPacket);
    ASSERT_EQ(pc->Receive(1), Bytes { kStatusPassed });
    EXPECT_TRUE(sim->Locked());

    Begin(kOpProgram, ProgramPacket(0, 0x3FF));
    // Seeds 7 and 8 differ from the contents, so any byte written despite the lock would show in
    // the comparison below.
    pc->Send(Join({ Block(7), Block(8) }));
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusRefused });
    EXPECT_EQ(sim->Memory(), contents);

    Begin(kOpReadAll, kReadAllPacket);
    // The zeros exist only on the line: the memory was just seen to hold its contents still.
    EXPECT_EQ(pc->Receive(kBlockSize), Bytes(kBlockSize, 0x00));
}

TEST_F(OperationsTest, NoPacketIsAwaitedWithoutAUsableCommandFile)
{
    // SetUp has already written a good file, which this replaces before the simulator starts. The
    // count covers the version, the reserved line and the packet, so one packet byte calls for 3,
    // not 4.
    folder.Write(std::string(kTinyChip) + "_Blank.kcs", "4;//count one too high\n0;\n0;\n7;\n//end\n");
    StartSim();
    // The code is still echoed. Were a packet awaited after it, the version request below would be
    // swallowed as packet data and get no answer.
    EXPECT_EQ(Exchange({ kOpBlankCheck }, 1), Bytes { kOpBlankCheck });
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 }) << "0x33 starts a new exchange";
}

} // namespace
} // namespace kvw::test
