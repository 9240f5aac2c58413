#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/WriterSim.h"
#include "tests/sim/PcPort.h"
#include "tests/support/TempFolder.h"

namespace kvw::test {

using Bytes = std::vector<uint8_t>;

// A 1 KB chip, "T1K", whose command files the fixture writes: two blocks make the whole chip.
inline constexpr const char* kTinyChip = "T1K";
inline constexpr size_t kTinyChipSize = 1024;

// The packets the tiny chip's command files hold.
inline const Bytes kErasePacket { 0x10, 0x11, 0x12 };
inline const Bytes kBlankPacket { 0x20, 0x21 };
inline const Bytes kLockPacket { 0x40, 0x41 };
inline const Bytes kVerifyPacket { 0x5C, 0x51, 0x52 }; // its first byte is the poll byte
inline const Bytes kReadAllPacket { 0x60, 0x61, 0x62, 0x63 };
inline constexpr size_t kProgramPacketLength = 10;
inline constexpr size_t kTransferPacketLength = 8;

// A command file in the program's format whose packet is bytes.
std::string CommandFileText(const Bytes& bytes);
void WriteTinyChip(const TempFolder& folder);

// The program packet with the fields the program sets: the configuration value in byte 1 and
// the last byte address in bytes 5 to 7.
Bytes ProgramPacket(uint8_t configValue, uint32_t lastByte);
Bytes TransferPacket(uint8_t configValue);

// 512 bytes that differ from block to block and from 0xFF.
Bytes Block(uint8_t seed);
Bytes Join(const std::vector<Bytes>& parts);

// How long a test listens to be sure that the Writer sends nothing (more).
inline constexpr int kSilenceMs = 150;

class SimFixture : public testing::Test {
protected:
    void SetUp() override { WriteTinyChip(folder); }

    // Starts a simulator for the tiny chip with config and opens the program's end of it.
    void StartSim(sim::SimConfig config = {});

    // The operation code and its echo, then the packet.
    void Begin(uint8_t code, const Bytes& packet);

    // Sends bytes and returns what comes back, expecting count bytes.
    Bytes Exchange(const Bytes& bytes, size_t count, int timeoutMs = 2000);

    TempFolder folder;
    std::unique_ptr<sim::WriterSim> sim;
    std::unique_ptr<PcPort> pc;
};

} // namespace kvw::test
