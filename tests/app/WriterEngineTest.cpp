/*
 * Drives the engine and the POSIX serial port against simulated Writers on pseudo-terminals, with
 * a fake clock for the pauses and time-outs. A test starts the Writers it needs, connects the
 * engine to a port number and then checks the handshake, an erase or a command file load. Connect
 * comes first because it sets both the port and the folder that later calls use, and it keeps the
 * folder even when the port does not open. Failures are told apart by their kind: silence leaves
 * the port open, a vanished line closes it.
 */
#include "session/WriterEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/ConnectDecision.h"
#include "link/WriterCodes.h"
#include "platform/Progress.h"
#include "platform/posix/PosixSerialPort.h"
#include "session/CommandFile.h"
#include "sim/WriterSim.h"
#include "tests/app/WorkedReplies.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

// The handshake's version, or how it failed.
struct Answer {
    Failure kind;
    uint8_t version;
    bool operator==(const Answer&) const = default;
};

// The version starts at 0, so a failed handshake is expected as its kind together with 0.
Answer Ask(WriterEngine& engine)
{
    uint8_t version = 0;
    ExchangeResult result = engine.Handshake(version);
    return { result.kind, version };
}

constexpr const char* kChip = "KV16A08";

// Members are destroyed from last to first, so the engine goes before the Writers, prompts and
// clock it works with. One FakeClock serves the port and the engine, which puts read time-outs and
// pauses on the same time line.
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
        // Held by pointer, so a reference returned earlier stays valid when another Writer is
        // added and the vector grows.
        writers.push_back(std::make_unique<sim::WriterSim>(config));
        sim::WriterSim& writer = *writers.back();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed start is
        // noted and the test goes on.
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
        ASSERT_TRUE(engine.Connect(port, folder.Folders()));
        uint8_t reply = 0;
        ExchangeResult handshake = engine.Handshake(reply);
        // The engine hands the byte over without judging it: 0xCC arrives here too, and only
        // DecideConnection refuses it.
        EXPECT_EQ(reply, worked.reply);
        EXPECT_EQ(DecideConnection(ConnectPath::Startup, handshake, reply).message.text, worked.startupText);
        EXPECT_EQ(DecideConnection(ConnectPath::Menu, handshake, reply).message.text, worked.menuText);
        ++port;
    }
}

TEST_F(EngineOnSim, HandshakeWithASilentWriterTakesItsPausesAndOneReadTimeOut)
{
    sim::Faults silent;
    silent.silent = true;
    StartWriter(1, 0xE7, silent);
    ASSERT_TRUE(engine.Connect(1, folder.Folders()));
    uint64_t start = clock.NowMs();
    EXPECT_EQ(Ask(engine), (Answer { Failure::NoReply, 0 }));
    // Only the two pauses are recorded as sleeps; the 110 ms spent in the read shows in the clock
    // alone.
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(ElapsedSince(start), 710u); // 100 ms pause, 110 ms read time-out, 500 ms pause
    EXPECT_TRUE(engine.link().isOpen()) << "a silent Writer leaves the port open";
}

// The record's port value as it is: a number outside 1 to 255 opens nothing, so neither the
// Writer on COM1 (257's low byte) nor the one on COM255 (-1's) hears from it.
TEST_F(EngineOnSim, ARecordedPortOutsideTheComNumbersOpensNoPort)
{
    StartWriter(1, 0xE1);
    StartWriter(255, 0xE5);
    struct Case {
        int32_t comPort;
        PortOpenStatus status;
        Answer answer;
    } cases[] = {
        { 0, PortOpenStatus::NotAComNumber, Answer { Failure::LineGone, 0 } },
        { 1, PortOpenStatus::Open, Answer { Failure::None, 0xE1 } },
        { 255, PortOpenStatus::Open, Answer { Failure::None, 0xE5 } },
        { 256, PortOpenStatus::NotAComNumber, Answer { Failure::LineGone, 0 } },
        { 257, PortOpenStatus::NotAComNumber, Answer { Failure::LineGone, 0 } },
        { -1, PortOpenStatus::NotAComNumber, Answer { Failure::LineGone, 0 } },
        { 2, PortOpenStatus::NoDevice, Answer { Failure::LineGone, 0 } },
    };
    // One engine runs through the rows in order, so a refused port must also end the connection
    // before it: after 255 has answered 0xE5, 256 gives LineGone and not 0xE5 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comPort);
        EXPECT_EQ(engine.Connect(c.comPort, folder.Folders()), c.status == PortOpenStatus::Open);
        EXPECT_EQ(engine.lastOpenStatus(), c.status);
        EXPECT_EQ(Ask(engine), c.answer);
    }
}

TEST_F(EngineOnSim, APortThatCannotBeOpenedFailsEveryLaterExchangeAtOnce)
{
    fs::create_directories(folder.File("ports"));
    fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM3"));

    EXPECT_FALSE(engine.Connect(3, folder.Folders()));
    EXPECT_EQ(engine.folders().settings, folder.path());
    EXPECT_EQ(engine.lastOpenStatus(), PortOpenStatus::NoDevice);
    uint8_t version = 0;
    ExchangeResult handshake = engine.Handshake(version);
    EXPECT_EQ(handshake.kind, Failure::LineGone);
    EXPECT_EQ(DecideConnection(ConnectPath::Startup, handshake, version).message.text, test::kNoRespond);

    ExchangeResult erase = engine.Erase(kChip);
    EXPECT_EQ(erase.step, Step::OperationCode);
    EXPECT_EQ(erase.kind, Failure::LineGone);
    // Taken after the erase, yet the list holds only the handshake's two pauses: Erase fails at
    // the operation code without waiting.
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(clock.NowMs(), 600u) << "no wait beyond the handshake's fixed pauses";
}

TEST_F(EngineOnSim, AWriterUnpluggedMidReceiveEndsTheWaitAtOnce)
{
    sim::Faults unplugged;
    unplugged.closeAfterBytes = 1;
    StartWriter(1, 0xE7, unplugged);
    ASSERT_TRUE(engine.Connect(1, folder.Folders()));
    uint64_t start = clock.NowMs();
    // The fake clock would not show a real hang on the pseudo-terminal, so real time is measured
    // as well.
    auto realStart = std::chrono::steady_clock::now();
    ExchangeResult erase = engine.Erase(kChip);
    EXPECT_EQ(erase.step, Step::OperationCode);
    EXPECT_EQ(erase.kind, Failure::LineGone);
    EXPECT_LT(ElapsedSince(start), 1000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5)) << "room for a busy machine";
    EXPECT_FALSE(engine.link().isOpen());
}

TEST_F(EngineOnSim, LoadsCommandFilesFromTheFolderOfTheLastConnection)
{
    // Port 0 is no COM number, so nothing opens; the folder is taken over all the same, and the
    // load below needs no more than that.
    EXPECT_FALSE(engine.Connect(0, folder.Folders()));
    CommandFile expected = ReadCommandFile(folder.File(std::string(kChip) + "_Erase.kcs"));
    ASSERT_EQ(expected.status, CommandFileStatus::Loaded);

    size_t count = 0;
    EXPECT_TRUE(engine.LoadCommandFile(kChip, "_Erase.kcs", count).ok());
    EXPECT_EQ(count, static_cast<size_t>(expected.sendCount));
    // This form of std::equal needs engine.packet() to be at least as long as the expected packet.
    EXPECT_TRUE(std::equal(expected.packet.begin(), expected.packet.end(), engine.packet().begin()));
    EXPECT_TRUE(prompts.shown.empty());

    ExchangeResult missing = engine.LoadCommandFile("NoSuchChip", "_Erase.kcs", count);
    EXPECT_EQ(missing.kind, Failure::PacketMissing);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string> { "Open Command File FAIL!" }));
}

} // namespace
} // namespace kvw
