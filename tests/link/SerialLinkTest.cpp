#include "link/SerialLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/posix/PosixSerialPort.h"
#include "tests/link/PtyPair.h"
#include "tests/support/FakeClock.h"

namespace kvw {
namespace {

using test::FakeClock;
using test::PtyPair;

constexpr int kFirstByteMs = 300;
constexpr int kPtyPort = 4;

// COM4 is the pseudo-terminal; every other number names a device that does not exist.
class LinkOnPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }

    SerialLink::PortResolver Resolver()
    {
        return [this](int port) -> std::optional<std::string> {
            askedPorts.push_back(port);
            return port == kPtyPort ? pty.slavePath() : "/nonexistent/COM" + std::to_string(port);
        };
    }

    uint64_t ElapsedSince(uint64_t start) const { return clock.NowMs() - start; }

    FakeClock clock;
    PtyPair pty;
    std::vector<int> askedPorts;
    SerialLink link { std::make_unique<PosixSerialPort>(clock, clock), clock, Resolver(), kFirstByteMs };
};

TEST_F(LinkOnPty, OpensByTheLowEightBitsOfThePortNumber)
{
    EXPECT_EQ(link.Open(260), 1);
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::Open);
    EXPECT_EQ(link.Open(256), 0);
    EXPECT_EQ(link.Open(4), 1); // the open port is closed first, or the device would be busy
    EXPECT_EQ(askedPorts, (std::vector<int> { 4, 0, 4 }));
}

TEST_F(LinkOnPty, APortThatCannotBeOpenedFailsEveryExchangeAtOnce)
{
    EXPECT_EQ(link.lastOpenStatus(), std::nullopt);
    EXPECT_EQ(link.Open(9), 0);
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::NoDevice);

    link.rxBuffer[0] = SerialLink::kNoAnswer;
    link.byteCount = 1;
    link.Purge();
    EXPECT_EQ(link.Send(), 0);
    EXPECT_EQ(link.Receive(), 0);
    EXPECT_EQ(link.ReceivePolled(), 0);
    EXPECT_EQ(link.rxBuffer[0], SerialLink::kNoAnswer);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(clock.NowMs(), 600u); // the fixed pauses and nothing else
}

TEST_F(LinkOnPty, SendWritesByteCountBytesFromTheTransmitBuffer)
{
    ASSERT_EQ(link.Open(kPtyPort), 1);
    link.txBuffer[0] = 0x02;
    link.txBuffer[1] = 0x00;
    link.txBuffer[2] = 0xFF;
    link.txBuffer[3] = 0x77;
    link.byteCount = 3;
    EXPECT_EQ(link.Send(), 1);
    EXPECT_EQ(pty.ReadAll(), (std::vector<uint8_t> { 0x02, 0x00, 0xFF }));
}

TEST_F(LinkOnPty, PurgeDiscardsWhatTheWriterSentBefore)
{
    ASSERT_EQ(link.Open(kPtyPort), 1);
    pty.Write({ 0x55, 0x55 });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    link.Purge();
    pty.Write({ 0xAA });
    link.byteCount = 1;
    EXPECT_EQ(link.Receive(), 1);
    EXPECT_EQ(link.rxBuffer[0], 0xAA);
}

TEST_F(LinkOnPty, ReceiveOverwritesOnlyTheBytesThatArrived)
{
    ASSERT_EQ(link.Open(kPtyPort), 1);
    link.rxBuffer.fill(0xEE);
    pty.Write({ 0x01, 0x02 });
    link.byteCount = 5;
    EXPECT_EQ(link.Receive(), 1);
    EXPECT_EQ(std::vector<uint8_t>(link.rxBuffer.begin(), link.rxBuffer.begin() + 6),
        (std::vector<uint8_t> { 0x01, 0x02, 0xEE, 0xEE, 0xEE, 0xEE }));
}

TEST_F(LinkOnPty, ReceiveGivesUpAtTheFirstByteBoundAndLeavesTheBufferAlone)
{
    ASSERT_EQ(link.Open(kPtyPort), 1);
    link.rxBuffer[0] = 0x02; // an old echo must not pass for a new one
    link.byteCount = 1;
    uint64_t start = clock.NowMs();
    EXPECT_EQ(link.Receive(), 0);
    EXPECT_EQ(ElapsedSince(start), static_cast<uint64_t>(kFirstByteMs));
    EXPECT_EQ(link.rxBuffer[0], 0x02);
    EXPECT_TRUE(link.isOpen()); // a slow Writer is not a vanished one
}

TEST_F(LinkOnPty, ReceivePolledReadsBetweenFixedPauses)
{
    ASSERT_EQ(link.Open(kPtyPort), 1);
    pty.Write({ 0xE7 });
    link.rxBuffer[0] = SerialLink::kNoAnswer;
    link.byteCount = 1;
    EXPECT_EQ(link.ReceivePolled(), 1);
    EXPECT_EQ(link.rxBuffer[0], 0xE7);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 100 }));
}

TEST_F(LinkOnPty, AWriterUnpluggedMidReceiveEndsTheWaitAtOnce)
{
    SerialLink patient(std::make_unique<PosixSerialPort>(clock, clock), clock, Resolver());
    ASSERT_EQ(patient.Open(kPtyPort), 1);
    std::thread unplug([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.CloseMaster();
    });
    patient.byteCount = 1;
    uint64_t start = clock.NowMs();
    EXPECT_EQ(patient.Receive(), 0);
    unplug.join();
    EXPECT_LT(ElapsedSince(start), 1000u);
    EXPECT_FALSE(patient.isOpen());

    start = clock.NowMs();
    EXPECT_EQ(patient.Send(), 0);
    EXPECT_EQ(patient.Receive(), 0);
    EXPECT_EQ(ElapsedSince(start), 0u);
}

TEST_F(LinkOnPty, ABusyDeviceIsToldApart)
{
    PosixSerialPort holder(clock, clock);
    ASSERT_EQ(holder.Open(pty.slavePath()), PortOpenStatus::Open);
    EXPECT_EQ(link.Open(kPtyPort), 0);
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::Busy);
}

} // namespace
} // namespace kvw
