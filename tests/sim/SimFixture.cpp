/*
 * Writes the tiny chip's files, builds packets and block data, and drives the simulator's
 * exchanges for the tests. The chip's files must be in the folder before StartSim, which points
 * the simulator at that folder and then opens its line. Begin builds on Exchange, and both need
 * the port that StartSim opened.
 */
#include "tests/sim/SimFixture.h"

#include "link/WriterCodes.h"

namespace kvw::test {

std::string CommandFileText(const Bytes& bytes)
{
    // The count includes the version and reserved lines: the three-byte erase packet gives 5.
    std::string text = std::to_string(bytes.size() + 2) + ";//count\n1;//version\n0;//reserved\n";
    for (uint8_t byte : bytes)
        text += std::to_string(byte) + ";//byte\n";
    return text + "//end\n";
}

void WriteTinyChip(const TempFolder& folder)
{
    folder.Write(std::string(kTinyChip) + ".inf", "1K\r\nA chip small enough for quick tests\r\n");
    const std::pair<const char*, Bytes> files[] = {
        { "_Erase.kcs", kErasePacket },
        { "_Blank.kcs", kBlankPacket },
        { "_Lock.kcs", kLockPacket },
        { "_Program.kcs", Bytes(kProgramPacketLength, 0x30) },
        { "_Verify.kcs", kVerifyPacket },
        { "_ReadAll.kcs", kReadAllPacket },
        { "_Transfer.kcs", Bytes(kTransferPacketLength, 0x50) },
    };
    for (const auto& [suffix, packet] : files)
        folder.Write(kTinyChip + std::string(suffix), CommandFileText(packet));
}

Bytes ProgramPacket(uint8_t configValue, uint32_t lastByte)
{
    Bytes packet(kProgramPacketLength, 0x30);
    packet[1] = configValue;
    std::fill(packet.begin() + 2, packet.begin() + 5, uint8_t { 0 });
    // The address goes high byte first: 0x3FF becomes 0x00, 0x03, 0xFF.
    packet[5] = static_cast<uint8_t>(lastByte >> 16);
    packet[6] = static_cast<uint8_t>(lastByte >> 8);
    packet[7] = static_cast<uint8_t>(lastByte);
    return packet;
}

Bytes TransferPacket(uint8_t configValue)
{
    Bytes packet(kTransferPacketLength, 0x50);
    packet[1] = configValue;
    return packet;
}

Bytes Block(uint8_t seed)
{
    Bytes block(kBlockSize);
    // The remainder stays within 0 to 250, so no byte equals an erased 0xFF. Neighbouring seeds
    // differ at every position: Block(1) starts 1, 8, 15 and Block(2) 2, 9, 16.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return block;
}

Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

void SimFixture::StartSim(sim::SimConfig config)
{
    // These two fields overwrite whatever the caller set; the rest of config is kept.
    config.programFolder = folder.path();
    config.chipName = kTinyChip;
    sim = std::make_unique<sim::WriterSim>(config);
    ASSERT_TRUE(sim->Start());
    pc = std::make_unique<PcPort>(sim->slavePath());
    ASSERT_TRUE(pc->isOpen());
}

void SimFixture::Begin(uint8_t code, const Bytes& packet)
{
    // The packet goes out only after the right echo. A failed ASSERT leaves just this function,
    // which must return void for it; the calling test runs on.
    ASSERT_EQ(Exchange({ code }, 1), Bytes { code });
    pc->Send(packet);
}

Bytes SimFixture::Exchange(const Bytes& bytes, size_t count, int timeoutMs)
{
    pc->Send(bytes);
    return pc->Receive(count, timeoutMs);
}

} // namespace kvw::test
