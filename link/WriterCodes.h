#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvw {

// The facts both ends of the line agree on (codes, sizes, pauses and repeat bounds): the program
// and the simulated Writer include this one header, so the two sides cannot drift apart.

inline constexpr uint32_t kLineRate = 115200;

// Program, transfer, read all and the firmware loader move data in blocks of this size.
inline constexpr uint32_t kBlockSize = 512;
// A block's share of a percentage: the blocks sent times this over the size sent is the
// percentage the progress bars show.
inline constexpr uint32_t kBlockPercent = 100 * kBlockSize; // 51200

// The longest exchange: a command packet with its bytes of data.
inline constexpr size_t kPacketLimit = 550;

// Long enough for the Writer to erase a large chip before its status byte.
inline constexpr int kFirstByteMs = 10000;

// The Writer gives up an exchange that stops halfway after this long without a byte, and
// waits for the next operation code.
inline constexpr int kWriterGiveUpMs = 5000;

// Stands in for a reply that never came: no Writer sends it.
inline constexpr uint8_t kNoAnswer = 0xFF;

// Operation codes: the first byte of every exchange, echoed by the Writer when it accepts.
inline constexpr uint8_t kOpErase = 0x00;
inline constexpr uint8_t kOpBlankCheck = 0x01;
inline constexpr uint8_t kOpProgram = 0x02;
inline constexpr uint8_t kOpVerify = 0x03;
inline constexpr uint8_t kOpLock = 0x04;
inline constexpr uint8_t kOpTransfer = 0x05;
inline constexpr uint8_t kOpReadAll = 0x06;
inline constexpr uint8_t kOpConfigRead = 0x07;
inline constexpr uint8_t kOpEnterLoader = 0x22;
inline constexpr uint8_t kOpVersion = 0x33;

// Status bytes from the Writer.
inline constexpr uint8_t kStatusPassed = 0xAA;
inline constexpr uint8_t kStatusRefused = 0x55; // read all: take the block again
inline constexpr uint8_t kStatusBusy = 0x00; // erase: started, the result follows

// The PC's verdict after comparing a sum.
inline constexpr uint8_t kVerdictEqual = 0xAA;
inline constexpr uint8_t kVerdictDiffer = 0x55;

// The firmware loader. Every command to it ends with the guard, so that stray bytes on the line
// are never taken for a command.
inline constexpr std::array<uint8_t, 2> kLoaderGuard { 0x5A, 0xA5 };

inline constexpr uint8_t kLoaderVersionQuery = 0x10;
inline constexpr uint8_t kLoaderVersionQueryAgain = 0x08;
inline constexpr uint8_t kLoaderErase = 0x00;
inline constexpr uint8_t kLoaderBlockHeader = 0x01;
inline constexpr uint8_t kLoaderBlockRepeat = 0x02;
inline constexpr uint8_t kLoaderLeave = 0x06;

inline constexpr uint8_t kLoaderPassed = 0xAA;
inline constexpr uint8_t kLoaderAskAgain = 0x55; // version query: not ready, ask once more
inline constexpr uint8_t kLoaderEraseBusy = 0xA5; // erase: one more byte follows

// The loader's firmware area; a longer file is cut here. Its top block, 0xFE00 to 0xFFFF, is
// never sent: the loader does not take it.
inline constexpr uint32_t kFirmwareLimit = 65536;
inline constexpr uint32_t kLoaderUnsentTopBlock = 0xFE00;

// Version bytes of the two loader kinds the program knows.
inline constexpr uint8_t kLoaderKind2Version = 0x27;
inline constexpr uint8_t kLoaderKind4Version = 0x57;

// Pauses, in milliseconds. A polled read waits before and after reading, and longer when the
// Writer kept silent.
inline constexpr uint32_t kPollPauseMs = 100;
inline constexpr uint32_t kNoAnswerPauseMs = 500;
inline constexpr uint32_t kProgramStartPauseMs = 50; // after the program packet, before the blocks
inline constexpr uint32_t kVerifySumPauseMs = 100; // after the verify packet, before the sum
inline constexpr uint32_t kSumBytePauseMs = 1; // after each byte of a sum
inline constexpr uint32_t kTransferErasePauseMs = 400; // the Writer erases its data flash meanwhile
inline constexpr int kTransferEraseSteps = 5;
inline constexpr uint32_t kAutoStepPauseMs = 500; // before each step of the auto run
inline constexpr uint32_t kLoaderAskAgainPauseMs = 1000;
inline constexpr uint32_t kLoaderErasePauseMs = 1000;
inline constexpr uint32_t kLoaderKind2StepPauseMs = 150;
inline constexpr uint32_t kLoaderSettleMs = 1;

// Repeat bounds: the Writer's answers may go wrong, so every retry has a budget. Read all takes a
// refused block again this many times, and gives up a block after this many readings of it came
// short; the loader's erase is asked this many times; a block
// header is offered this many times; a block whose sum keeps differing goes out this many
// rounds, and each round asks for the repeat this many times.
inline constexpr int kReadAllBlockRepeats = 16;
inline constexpr int kShortBlockReadings = 3;
inline constexpr int kLoaderEraseAttempts = 2;
inline constexpr int kLoaderHeaderAttempts = 16;
inline constexpr int kLoaderRoundsPerBlock = 8;
inline constexpr int kLoaderRepeatRequests = 16;

} // namespace kvw
