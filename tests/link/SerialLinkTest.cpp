#include "link/SerialLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "platform/SystemClock.h"
#include "platform/posix/DescriptorWait.h"
#include "platform/posix/PosixSerialPort.h"
#include "tests/link/PtyPair.h"
#include "tests/support/FakeClock.h"

namespace kvw {
namespace {

using test::FakeClock;
using test::PtyPair;

// Shorter than the program's own bound, so that the waits for a silent Writer are quick.
constexpr int kShortFirstByteMs = 300;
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
    SerialLink link { std::make_unique<PosixSerialPort>(clock, clock), clock, Resolver(), kShortFirstByteMs };
};

// The number goes to the resolver as it is: 260 is not COM4, its low byte. A number that names no
// device is told apart from one outside the COM numbers.
TEST_F(LinkOnPty, OpensThePortOfTheNumberAsItIs)
{
    EXPECT_FALSE(link.Open(260));
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::NoDevice);
    EXPECT_TRUE(link.Open(4));
    EXPECT_TRUE(link.Open(4)); // the open port is closed first, or the device would be busy
    EXPECT_EQ(askedPorts, (std::vector<int> { 260, 4, 4 }));

    SerialLink unnamed(std::make_unique<PosixSerialPort>(clock, clock), clock, [](int) { return std::nullopt; });
    EXPECT_FALSE(unnamed.Open(3));
    EXPECT_EQ(unnamed.lastOpenStatus(), PortOpenStatus::NoDevice);
    for (int outside : { 0, 256, -1 }) {
        EXPECT_FALSE(unnamed.Open(outside));
        EXPECT_EQ(unnamed.lastOpenStatus(), PortOpenStatus::NotAComNumber) << outside;
    }
}

TEST_F(LinkOnPty, APortThatCannotBeOpenedFailsEveryExchangeAtOnce)
{
    EXPECT_EQ(link.lastOpenStatus(), std::nullopt);
    EXPECT_FALSE(link.Open(9));
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::NoDevice);

    uint8_t byte = kNoAnswer;
    link.Purge();
    EXPECT_EQ(link.Send(std::span(&byte, 1)), LinkStatus::Gone);
    EXPECT_EQ(link.Receive(std::span(&byte, 1)).status, LinkStatus::Gone);
    EXPECT_EQ(link.ReceivePolled(byte), LinkStatus::Gone);
    EXPECT_EQ(byte, kNoAnswer);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 500 }));
    EXPECT_EQ(clock.NowMs(), 600u); // the fixed pauses and nothing else
}

TEST_F(LinkOnPty, SendWritesTheGivenBytes)
{
    ASSERT_TRUE(link.Open(kPtyPort));
    const std::vector<uint8_t> packet { 0x02, 0x00, 0xFF, 0x77 };
    EXPECT_EQ(link.Send(std::span(packet).first(3)), LinkStatus::Ok);
    EXPECT_EQ(pty.ReadAll(), (std::vector<uint8_t> { 0x02, 0x00, 0xFF }));
}

TEST_F(LinkOnPty, PurgeDiscardsWhatTheWriterSentBefore)
{
    test::SlaveQueue queue(pty);
    ASSERT_TRUE(link.Open(kPtyPort));
    pty.Write({ 0x55, 0x55 });
    ASSERT_TRUE(queue.WaitFor(2));
    link.Purge();
    pty.Write({ 0xAA });
    uint8_t byte = 0;
    EXPECT_EQ(link.Receive(std::span(&byte, 1)).status, LinkStatus::Ok);
    EXPECT_EQ(byte, 0xAA);
}

// Fewer bytes than asked for, then a gap: neither a whole reply nor no answer.
TEST_F(LinkOnPty, AReceiveThatTheGapEndsEarlySaysHowManyCameAndWritesOnlyThose)
{
    ASSERT_TRUE(link.Open(kPtyPort));
    std::vector<uint8_t> buffer(6, 0xEE);
    pty.Write({ 0x01, 0x02 });
    Received got = link.Receive(std::span(buffer).first(5));
    EXPECT_EQ(got.status, LinkStatus::Short);
    EXPECT_EQ(got.count, 2u);
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 0x01, 0x02, 0xEE, 0xEE, 0xEE, 0xEE }));

    pty.Write({ 0x03, 0x04, 0x05 });
    got = link.Receive(std::span(buffer).subspan(2, 3));
    EXPECT_EQ(got.status, LinkStatus::Ok);
    EXPECT_EQ(got.count, 3u);
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 0x01, 0x02, 0x03, 0x04, 0x05, 0xEE }));
}

TEST_F(LinkOnPty, ReceiveGivesUpAtTheFirstByteBoundAndLeavesTheBufferAlone)
{
    ASSERT_TRUE(link.Open(kPtyPort));
    uint8_t byte = 0x02; // an old echo must not pass for a new one
    uint64_t start = clock.NowMs();
    EXPECT_EQ(link.Receive(std::span(&byte, 1)).status, LinkStatus::TimedOut);
    EXPECT_EQ(ElapsedSince(start), static_cast<uint64_t>(kShortFirstByteMs));
    EXPECT_EQ(byte, 0x02);
    EXPECT_TRUE(link.isOpen()); // a slow Writer is not a vanished one
}

TEST_F(LinkOnPty, ReceivePolledReadsBetweenFixedPauses)
{
    ASSERT_TRUE(link.Open(kPtyPort));
    pty.Write({ 0xE7 });
    uint8_t byte = kNoAnswer;
    EXPECT_EQ(link.ReceivePolled(byte), LinkStatus::Ok);
    EXPECT_EQ(byte, 0xE7);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t> { 100, 100 }));
}

TEST_F(LinkOnPty, AWriterUnpluggedMidReceiveEndsTheWaitAtOnce)
{
    SerialLink patient(std::make_unique<PosixSerialPort>(clock, clock), clock, Resolver());
    ASSERT_TRUE(patient.Open(kPtyPort));
    std::thread unplug([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.CloseMaster();
    });
    uint8_t byte = 0;
    uint64_t start = clock.NowMs();
    EXPECT_EQ(patient.Receive(std::span(&byte, 1)).status, LinkStatus::Gone);
    unplug.join();
    EXPECT_LT(ElapsedSince(start), 1000u);
    EXPECT_FALSE(patient.isOpen());

    start = clock.NowMs();
    EXPECT_EQ(patient.Send(std::span(&byte, 1)), LinkStatus::Gone);
    EXPECT_EQ(patient.Receive(std::span(&byte, 1)).status, LinkStatus::Gone);
    EXPECT_EQ(ElapsedSince(start), 0u);
}

// A stop asked for from another thread ends a long wait for a silent Writer within a slice, and
// the link still works afterwards.
TEST_F(LinkOnPty, AStopEndsTheWaitForASilentWriterAndLeavesTheLinkUsable)
{
    SystemClock realClock;
    SerialLink patient(std::make_unique<PosixSerialPort>(realClock, SystemDescriptorWait()), realClock, Resolver());
    ASSERT_TRUE(patient.Open(kPtyPort));
    std::stop_source stop;
    patient.SetStopToken(stop.get_token());
    std::atomic<uint64_t> stoppedAt = 0;
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stoppedAt = realClock.NowMs();
        stop.request_stop();
    });
    uint8_t byte = 0x02;
    EXPECT_EQ(patient.Receive(std::span(&byte, 1)).status, LinkStatus::Cancelled);
    uint64_t ended = realClock.NowMs();
    cancel.join();
    // Counted from the stop itself, so a loaded machine's late thread does not count; a few
    // slices of room for its late wake-up, and far from the whole 10 s bound.
    EXPECT_LT(ended - stoppedAt, 25u * SerialLink::kCancelCheckMs);
    EXPECT_EQ(byte, 0x02);
    EXPECT_EQ(patient.Send(std::span(&byte, 1)), LinkStatus::Cancelled);
    EXPECT_EQ(patient.Pause(1000), LinkStatus::Cancelled);

    patient.SetStopToken({});
    patient.Purge();
    pty.Write({ 0xAA });
    EXPECT_EQ(patient.Receive(std::span(&byte, 1)).status, LinkStatus::Ok);
    EXPECT_EQ(byte, 0xAA);
}

TEST_F(LinkOnPty, ABusyDeviceIsToldApart)
{
    PosixSerialPort holder(clock, clock);
    ASSERT_EQ(holder.Open(pty.slavePath()), PortOpenStatus::Open);
    EXPECT_FALSE(link.Open(kPtyPort));
    EXPECT_EQ(link.lastOpenStatus(), PortOpenStatus::Busy);
}

// A port that only notes which of its calls came, in order.
class NotingPort final : public SerialPort {
public:
    explicit NotingPort(std::vector<std::string>& calls)
        : calls_(calls)
    {
    }

    PortOpenStatus Open(const std::string&) override { return PortOpenStatus::Open; }
    void Close() override { calls_.push_back("close"); }
    bool SetBitRate(uint32_t) override { return true; }
    void Purge() override { }
    void DiscardOutput() override { calls_.push_back("discard"); }
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override { return bytes.size(); }
    std::optional<size_t> Read(std::span<uint8_t>) override { return 0; }
    PortWait WaitForData(int) override { return PortWait::TimedOut; }

private:
    std::vector<std::string>& calls_;
};

// After a stop the port closes without waiting for the queued output to leave (a real serial
// device would drain it first); otherwise what was sent still goes.
TEST(SerialLinkClose, AfterAStopDiscardsTheQueuedOutputFirst)
{
    for (bool stopped : { false, true }) {
        SCOPED_TRACE(stopped);
        std::vector<std::string> calls;
        FakeClock clock;
        SerialLink link(std::make_unique<NotingPort>(calls), clock, [](int) { return std::string("/dev/null"); });
        ASSERT_TRUE(link.Open(1));
        std::stop_source stop;
        if (stopped)
            stop.request_stop();
        link.SetStopToken(stop.get_token());
        link.Close();
        EXPECT_EQ(
            calls, stopped ? (std::vector<std::string> { "discard", "close" }) : std::vector<std::string> { "close" });
    }
}

} // namespace
} // namespace kvw
