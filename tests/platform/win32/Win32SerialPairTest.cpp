/*
 * Drives two joined COM ports against each other to pin down when a read ends and which bytes
 * survive from one call to the next. The fixture opens both ends from one environment variable and
 * skips the tests without it; the tests write at the near end and wait and read at the far end.
 * Some writes come late from a thread, so that the receiving side is already waiting.
 */
#include "platform/win32/Win32SerialPort.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/SystemClock.h"

namespace kvw {
namespace {

// Two COM ports joined back to back, named by KVW_COM_PAIR ("41,42"): under Wine a pair of
// linked pseudo-terminals (tests/wine/windows-tests.sh), on Windows a null-modem pair.
class Win32SerialPairTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* pair = std::getenv("KVW_COM_PAIR");
        if (!pair)
            GTEST_SKIP() << "KVW_COM_PAIR names no joined COM ports";
        // With "41,42" the comma is at index 2, so the near end opens COM41 and the far end COM42.
        std::string numbers = pair;
        size_t comma = numbers.find(',');
        ASSERT_NE(comma, std::string::npos) << numbers;
        ASSERT_EQ(near_.Open("\\\\.\\COM" + numbers.substr(0, comma)), PortOpenStatus::Open);
        ASSERT_EQ(far_.Open("\\\\.\\COM" + numbers.substr(comma + 1)), PortOpenStatus::Open);
    }

    static int64_t MillisecondsSince(std::chrono::steady_clock::time_point start)
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now() - start).count();
    }

    // A short or failed write fails the test, but ASSERT leaves only this helper, so the calling
    // test runs on.
    void Send(std::span<const uint8_t> bytes) { ASSERT_EQ(near_.Write(bytes), bytes.size()); }

    // Declared before the ports, which are handed it, so it is built first and destroyed last.
    SystemClock clock_;
    Win32SerialPort near_ { clock_ };
    Win32SerialPort far_ { clock_ };
};

TEST_F(Win32SerialPairTest, AShortAnswerEndsTheReadAtTheGapNotAtTheTotalBound)
{
    const std::array<uint8_t, 3> answer { 0xAA, 0x00, 0x55 };
    Send(answer);
    std::array<uint8_t, 500> buffer {};
    auto start = std::chrono::steady_clock::now();
    std::optional<size_t> got = far_.Read(buffer);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[2], 0x55);
    // The total bound of 500 bytes is 5.1 s; the gap after the last byte is 20 ms.
    EXPECT_LT(MillisecondsSince(start), 2000) << "the read waited for bytes that never came";
}

TEST_F(Win32SerialPairTest, TheWaitForTheFirstByteKeepsItForTheRead)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(far_.WaitForData(300), PortWait::TimedOut);
    EXPECT_GE(MillisecondsSince(start), 280) << "a silent line is waited for as long as asked";

    const std::array<uint8_t, 4> block { 1, 2, 3, 4 };
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        near_.Write(block);
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(far_.WaitForData(5000), PortWait::Data);
    EXPECT_LT(MillisecondsSince(start), 2500) << "the wait ends as the first byte arrives";
    // Joined before the read, so the whole block has been handed to the port by then.
    late.join();
    std::array<uint8_t, 4> buffer {};
    EXPECT_EQ(far_.Read(buffer), 4u);
    EXPECT_EQ(buffer, block) << "the byte the wait took comes first";
}

TEST_F(Win32SerialPairTest, AGapAfterTheWaitedForByteEndsTheRead)
{
    const std::array<uint8_t, 1> first { 0xE7 };
    const std::array<uint8_t, 3> late { 1, 2, 3 };
    Send(first);
    ASSERT_EQ(far_.WaitForData(1000), PortWait::Data);
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        near_.Write(late);
    });
    // Well within the read's total bound of 400 ms, far past the 20 ms interval.
    std::array<uint8_t, 30> buffer {};
    EXPECT_EQ(far_.Read(buffer), 1u) << "more than the interval passed after the first byte";
    EXPECT_EQ(buffer[0], 0xE7);
    sender.join();
    // The sender has finished, and a span of exactly three bytes is filled by the late ones.
    EXPECT_EQ(far_.Read(std::span(buffer).first(3)), 3u) << "the late bytes wait for the next read";
    EXPECT_EQ(buffer[2], 3);
}

TEST_F(Win32SerialPairTest, PurgeDropsWhatWasNotRead)
{
    const std::array<uint8_t, 2> stale { 0x11, 0x22 };
    Send(stale);
    ASSERT_EQ(far_.WaitForData(1000), PortWait::Data);
    // Gives the second byte time to arrive. The wait has already taken the first, so the purge
    // must drop that one as well as what the port still queues.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    far_.Purge();
    std::array<uint8_t, 2> buffer {};
    EXPECT_EQ(far_.Read(buffer), 0u) << "neither the waited-for byte nor the rest";

    const std::array<uint8_t, 1> fresh { 0x33 };
    Send(fresh);
    EXPECT_EQ(far_.Read(std::span(buffer).first(1)), 1u);
    EXPECT_EQ(buffer[0], 0x33);
    EXPECT_TRUE(far_.SetBitRate(9600));
}

} // namespace
} // namespace kvw
