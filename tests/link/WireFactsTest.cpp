// The program and the simulated Writer share these names, so a wrong value would pass every
// exchange test on both sides. This table writes each value a second time, as the literal the
// Writer itself uses on the line.

#include <gtest/gtest.h>

#include <cstdint>

#include "link/WriterCodes.h"

namespace kvw {
namespace {

// Both numbers are 64 bits wide, so single bytes, pauses and the 0x10000 limit fit one table. A
// negative constant would not compile here, because the braces refuse the narrowing.
struct WireFact {
    const char* name;
    uint64_t value;
    // Has to be typed as a number. Naming a constant here would compare the header with itself.
    uint64_t literal;
};

// Nothing counts the rows, so a constant added to the header stays unchecked until it gets a row.
// Equal values are no reason to merge rows: 0x55 is a refused status, a differing verdict and the
// loader's request to ask again, and each name could go wrong alone. The two guard bytes have a
// row each, so swapping 0x5A and 0xA5 fails both.
constexpr WireFact kFacts[] = {
    { "erase", kOpErase, 0x00 },
    { "blank check", kOpBlankCheck, 0x01 },
    { "program", kOpProgram, 0x02 },
    { "verify", kOpVerify, 0x03 },
    { "lock", kOpLock, 0x04 },
    { "transfer", kOpTransfer, 0x05 },
    { "read all", kOpReadAll, 0x06 },
    { "configuration read", kOpConfigRead, 0x07 },
    { "enter loader", kOpEnterLoader, 0x22 },
    { "version", kOpVersion, 0x33 },
    { "status passed", kStatusPassed, 0xAA },
    { "status refused", kStatusRefused, 0x55 },
    { "status busy", kStatusBusy, 0x00 },
    { "verdict equal", kVerdictEqual, 0xAA },
    { "verdict differ", kVerdictDiffer, 0x55 },
    { "loader guard first", kLoaderGuard[0], 0x5A },
    { "loader guard second", kLoaderGuard[1], 0xA5 },
    { "loader version query", kLoaderVersionQuery, 0x10 },
    { "loader version query again", kLoaderVersionQueryAgain, 0x08 },
    { "loader erase", kLoaderErase, 0x00 },
    { "loader block header", kLoaderBlockHeader, 0x01 },
    { "loader block repeat", kLoaderBlockRepeat, 0x02 },
    { "loader leave", kLoaderLeave, 0x06 },
    { "loader passed", kLoaderPassed, 0xAA },
    { "loader ask again", kLoaderAskAgain, 0x55 },
    { "loader erase busy", kLoaderEraseBusy, 0xA5 },
    { "loader kind 2 version", kLoaderKind2Version, 0x27 },
    { "loader kind 4 version", kLoaderKind4Version, 0x57 },
    { "no answer", kNoAnswer, 0xFF },
    { "line rate", kLineRate, 115200 },
    { "block size", kBlockSize, 512 },
    { "packet limit", kPacketLimit, 550 },
    { "first byte bound", kFirstByteMs, 10000 },
    { "firmware limit", kFirmwareLimit, 0x10000 },
    { "unsent top block", kLoaderUnsentTopBlock, 0xFE00 },
    { "poll pause", kPollPauseMs, 100 },
    { "no answer pause", kNoAnswerPauseMs, 500 },
    { "program start pause", kProgramStartPauseMs, 50 },
    { "verify sum pause", kVerifySumPauseMs, 100 },
    { "sum byte pause", kSumBytePauseMs, 1 },
    { "transfer erase pause", kTransferErasePauseMs, 400 },
    { "transfer erase steps", kTransferEraseSteps, 5 },
    { "auto step pause", kAutoStepPauseMs, 500 },
    { "loader ask again pause", kLoaderAskAgainPauseMs, 1000 },
    { "loader erase pause", kLoaderErasePauseMs, 1000 },
    { "loader kind 2 step pause", kLoaderKind2StepPauseMs, 150 },
    { "loader settle", kLoaderSettleMs, 1 },
    { "read all block repeats", kReadAllBlockRepeats, 16 },
    { "loader erase attempts", kLoaderEraseAttempts, 2 },
    { "loader header attempts", kLoaderHeaderAttempts, 16 },
    { "loader rounds per block", kLoaderRoundsPerBlock, 8 },
    { "loader repeat requests", kLoaderRepeatRequests, 16 },
};

TEST(WireFacts, EachNameHoldsTheWritersLiteral)
{
    // The loop goes on after a mismatch, so one run names every wrong constant. As both sides are
    // uint64_t, a byte code prints as a number and not as a character.
    for (const WireFact& fact : kFacts)
        EXPECT_EQ(fact.value, fact.literal) << fact.name;
}

} // namespace
} // namespace kvw
