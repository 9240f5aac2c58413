#pragma once

#include <array>
#include <cstdint>

namespace kvw {

// The bytes both ends of the line agree on: the program and the simulated Writer include this
// one header, so the two sides cannot drift apart.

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

// Version bytes of the two loader kinds the program knows.
inline constexpr uint8_t kLoaderKind2Version = 0x27;
inline constexpr uint8_t kLoaderKind4Version = 0x57;

} // namespace kvw
