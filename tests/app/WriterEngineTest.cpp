#include "app/WriterEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/ConnectDecision.h"
#include "link/WriterCodes.h"
#include "ops/CommandFile.h"
#include "platform/Progress.h"
#include "platform/posix/PosixSerialPort.h"
#include "sim/WriterSim.h"
#include "tests/app/WorkedReplies.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChip = "KV16A08";

class EngineOnSim : public ::testing::Test {
protected:
    void SetUp() override { folder.CopySampleData(); }

    // A Writer on its own pseudo-terminal, reached as COM port.
    sim::WriterSim& StartWriter(int port, uint8_t versionByte = 0xE7, sim::Faults faults = {})
    {
        sim::SimConfig config;
        config.programFolder = folder.path();
        config.chipName = kChip;
        config.versionByte = versionByte;
        config.faults = faults;
        writers.push_back(std::make_unique<sim::WriterSim>(config));
        sim::WriterSim& writer = *writers.back();
        EXPECT_TRUE(writer.Start());
        EXPECT_TRUE(writer.LinkAs(folder.File("ports/COM" + std::to_string(port))));
        return writer;
    }

    uint64_t ElapsedSince(uint64_t start) const { return clock.NowMs() - start; }

    test::TempFolder folder;
    test::FakeClock clock;
    test::RecordingPrompts prompts;
    NullProgress progress;
    std::vector<std::unique_ptr<sim::WriterSim>> writers;
    WriterEngine engine { std::make_unique<PosixSerialPort>(clock, clock), clock, prompts, progress };
};

TEST_F(EngineOnSim, EveryWorkedReplyComesOverTheLineAndIsDecidedAsListed)
{
    int port = 1;
    for (const auto& worked : test::kWorkedReplies) {
        StartWriter(port, worked.reply);
        ASSERT_EQ(engine.Connect(port, folder.path()), 1);
        uint8_t reply = engine.Handshake();
        EXPECT_EQ(reply, worked.reply);
        EXPECT_EQ(DecideConnection(ConnectPath::Startup, reply).message.text, worked.startupText);
        EXPECT_EQ(DecideConnection(ConnectPath::Menu, reply).message.text, worked.menuText);
        ++port;
    }
}

TEST_F(EngineOnSim, HandshakeWithASilentWriterTakesItsPausesAndOneReadTimeOut)
{
    sim::Faults silent;
    silent.silent = true;
    StartWriter(1, 0xE7, silent);
    ASSERT_EQ(engine.Connect(1, folder.path()), 1);
    uint64_t start = clock.NowMs();
    EXPECT_EQ(engine.Handshake(), 0xFF);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(ElapsedSince(start), 710u); // 100 ms pause, 110 ms read time-out, 500 ms pause
    EXPECT_TRUE(engine.link.isOpen()) << "a silent Writer leaves the port open";
}

TEST_F(EngineOnSim, OnlyTheLowEightBitsOfComPortCount)
{
    StartWriter(4);
    EXPECT_EQ(engine.Connect(260, folder.path()), 1);
    EXPECT_EQ(engine.Handshake(), 0xE7);
}

TEST_F(EngineOnSim, APortThatCannotBeOpenedFailsEveryLaterExchangeAtOnce)
{
    fs::create_directories(folder.File("ports"));
    fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM3"));
    engine.link.rxBuffer[0] = kOpErase; // an old echo that must not pass for a new one

    EXPECT_EQ(engine.Connect(3, folder.path()), 0);
    EXPECT_EQ(engine.commandFolder, folder.path());
    EXPECT_EQ(engine.link.lastOpenStatus(), PortOpenStatus::NoDevice);
    EXPECT_EQ(engine.Handshake(), 0xFF);
    EXPECT_EQ(DecideConnection(ConnectPath::Startup, 0xFF).message.text, test::kNoRespond);

    engine.link.Purge();
    engine.link.txBuffer[0] = kOpErase;
    engine.link.byteCount = 1;
    EXPECT_EQ(engine.link.Send(), 0);
    EXPECT_EQ(engine.link.Receive(), 0);
    EXPECT_EQ(engine.link.rxBuffer[0], 0xFF);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(clock.NowMs(), 600u) << "no wait beyond the handshake's fixed pauses";
}

TEST_F(EngineOnSim, AWriterUnpluggedMidReceiveEndsTheWaitAtOnce)
{
    sim::Faults unplugged;
    unplugged.closeAfterBytes = 1;
    StartWriter(1, 0xE7, unplugged);
    ASSERT_EQ(engine.Connect(1, folder.path()), 1);
    engine.link.Purge();
    engine.link.txBuffer[0] = kOpErase;
    engine.link.byteCount = 1;
    engine.link.Send();
    uint64_t start = clock.NowMs();
    auto realStart = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.link.Receive(), 0);
    EXPECT_LT(ElapsedSince(start), 1000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
    EXPECT_FALSE(engine.link.isOpen());
}

TEST_F(EngineOnSim, LoadsCommandFilesFromTheFolderOfTheLastConnection)
{
    engine.Connect(0, folder.path());
    const std::string name = std::string(kChip) + "_Erase.kcs";
    CommandFile expected = ReadCommandFile(folder.File(name));
    ASSERT_EQ(expected.status, CommandFileStatus::Loaded);

    std::array<uint8_t, SerialLink::kBufferSize> packet {};
    EXPECT_EQ(engine.LoadCommandFile(name, packet.data()), expected.sendCount);
    EXPECT_TRUE(std::equal(expected.packet.begin(), expected.packet.end(), packet.begin()));
    EXPECT_TRUE(prompts.shown.empty());

    EXPECT_EQ(engine.LoadCommandFile("NoSuchChip_Erase.kcs", packet.data()), 0);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string> { "Open Command File FAIL!" }));
}

} // namespace
} // namespace kvw
