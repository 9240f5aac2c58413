/*
 * Runs the serial port against a pseudo terminal, where the test holds the master end and plays
 * the device while the port opens the slave end. Waits are measured on a fake clock, so time
 * limits can be checked exactly and without real delays. Before a read is timed, the tests wait
 * until the bytes lie in the slave's queue; otherwise their arrival would count as the port's
 * waiting. Refused opens are tested separately, partly in a child process without root's rights.
 */
#include "platform/posix/PosixSerialPort.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <numeric>
#include <thread>

#include "tests/link/PtyPair.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::FakeClock;
using test::PtyPair;

// The exit status of a child that could not give up root. It has to differ from every
// PortOpenStatus value, since the same status also carries the result of the open.
constexpr int kCouldNotDrop = 100;

TEST(OpenStatusFromErrno, TellsTheCausesAUserCanActOn)
{
    struct Case {
        int error;
        PortOpenStatus status;
        const char* intent;
    };
    const Case cases[] = {
        { .error = ENOENT, .status = PortOpenStatus::NoDevice, .intent = "no such device node" },
        { .error = ENXIO, .status = PortOpenStatus::NoDevice, .intent = "node without a driver behind it" },
        { .error = ENODEV, .status = PortOpenStatus::NoDevice, .intent = "adapter gone" },
        { .error = EACCES, .status = PortOpenStatus::PermissionDenied, .intent = "account outside dialout" },
        { .error = EPERM, .status = PortOpenStatus::PermissionDenied, .intent = "not permitted" },
        { .error = EBUSY, .status = PortOpenStatus::Busy, .intent = "another program holds it" },
        { .error = EIO, .status = PortOpenStatus::Failed, .intent = "anything else" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenStatusFromErrno(c.error), c.status) << c.intent;
}

class PortOnPty : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take an open port
    // for granted.
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(port.Open(pty.slavePath()), PortOpenStatus::Open);
    }

    uint64_t ElapsedSince(uint64_t start) const { return clock.NowMs() - start; }

    // The order of the members matters: the port uses the clock and the queue uses the pty, so
    // both have to be built first and destroyed last.
    FakeClock clock;
    PtyPair pty;
    test::SlaveQueue queue { pty }; // before the port takes the line for itself
    PosixSerialPort port { clock, clock };
};

TEST_F(PortOnPty, SetsTheLineUpRawAt115200With8N1AndNoFlowControl)
{
    termios line {};
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &line), 0); // a pty pair shares one line setting
    EXPECT_EQ(::cfgetospeed(&line), B115200);
    EXPECT_EQ(::cfgetispeed(&line), B115200);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // The bits in each mask must all be clear: one stop bit, no parity and no hardware flow
    // control here, and below no translation, echo or signal characters.
    EXPECT_EQ(line.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_iflag & (INPCK | IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
}

TEST_F(PortOnPty, ChangesTheBitRateOnlyToARateTheLineKnows)
{
    termios line {};
    EXPECT_TRUE(port.SetBitRate(9600));
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), B9600);

    // A rate that termios has no constant for must be refused and the line left as it was, at
    // 9600.
    EXPECT_FALSE(port.SetBitRate(12345));
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), B9600);
}

TEST_F(PortOnPty, PassesEveryByteValueUnchangedBothWays)
{
    // The 256 values include those a terminal would treat specially when not raw, such as 0x03
    // (interrupt), 0x0D (carriage return) and 0x11 and 0x13 (flow control).
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), uint8_t { 0 });

    ASSERT_EQ(port.Write(all), all.size());
    EXPECT_EQ(pty.ReadAll(), all);

    pty.Write(all);
    ASSERT_TRUE(queue.WaitFor(all.size()));
    std::vector<uint8_t> received(all.size());
    ASSERT_EQ(port.Read(received), all.size());
    EXPECT_EQ(received, all);
}

// The limit grows with the number of bytes asked for: 1 byte gives 10 + 100 = 110 ms, and 10 bytes
// give 200 ms. Silence is a read of 0 bytes, not an error.
TEST_F(PortOnPty, ReadOfASilentLineEndsAtTenMsPerBytePlusAHundred)
{
    for (size_t count : { 1u, 10u }) {
        std::vector<uint8_t> buffer(count);
        uint64_t start = clock.NowMs();
        EXPECT_EQ(port.Read(buffer), 0u);
        EXPECT_EQ(ElapsedSince(start), 10 * count + 100) << count << " bytes asked";
    }
}

TEST_F(PortOnPty, ReadEndsTwentyMsAfterTheLastByte)
{
    pty.Write({ 1, 2, 3 });
    ASSERT_TRUE(queue.WaitFor(3)); // arrived: the clock counts the port's own waits alone
    // More than will come, so the read cannot end by filling the buffer and has to notice the
    // pause.
    std::vector<uint8_t> buffer(100);
    uint64_t start = clock.NowMs();
    EXPECT_EQ(port.Read(buffer), 3u);
    EXPECT_GE(ElapsedSince(start), 20u);
    EXPECT_LT(ElapsedSince(start), 200u); // far below the 1,100 ms total bound
}

TEST_F(PortOnPty, ReadReturnsAsSoonAsEveryByteHasArrived)
{
    pty.Write({ 9, 8, 7, 6 });
    ASSERT_TRUE(queue.WaitFor(4));
    std::vector<uint8_t> buffer(4);
    uint64_t start = clock.NowMs();
    EXPECT_EQ(port.Read(buffer), 4u);
    // Below the 20 ms of silence that ends a short read, which shows that the full count ended it.
    EXPECT_LT(ElapsedSince(start), 20u);
}

TEST_F(PortOnPty, WaitForDataTellsDataFromSilence)
{
    uint64_t start = clock.NowMs();
    EXPECT_EQ(port.WaitForData(250), PortWait::TimedOut);
    EXPECT_EQ(ElapsedSince(start), 250u);

    pty.Write({ 0x33 });
    ASSERT_TRUE(queue.WaitFor(1));
    EXPECT_EQ(port.WaitForData(250), PortWait::Data);
}

TEST_F(PortOnPty, AHungUpLineEndsAWaitAtOnceAndFailsEveryTransferAfter)
{
    // The real sleep gives the wait below time to begin before the line is cut. Closing the master
    // is how a pty shows an unplugged adapter.
    std::thread unplug([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.CloseMaster();
    });
    uint64_t start = clock.NowMs();
    EXPECT_EQ(port.WaitForData(5000), PortWait::Gone);
    // Joined before anything else touches the pty, and before the thread object goes out of scope,
    // which would end the program if it were still joinable.
    unplug.join();
    EXPECT_LT(ElapsedSince(start), 1000u);

    std::vector<uint8_t> buffer(4);
    start = clock.NowMs();
    // No value means the line is gone, unlike the 0 that a silent line returns.
    EXPECT_EQ(port.Read(buffer), std::nullopt);
    EXPECT_EQ(port.Write(buffer), std::nullopt);
    EXPECT_LT(ElapsedSince(start), 20u);
}

TEST_F(PortOnPty, IsExclusiveUntilClosed)
{
    PosixSerialPort second(clock, clock);
    EXPECT_EQ(second.Open(pty.slavePath()), PortOpenStatus::Busy);

    // The second port was refused while the first was open. Success after the close shows that the
    // hold is given up and that a port refused once can be opened later.
    port.Close();
    EXPECT_EQ(second.Open(pty.slavePath()), PortOpenStatus::Open);
}

TEST_F(PortOnPty, AClosedPortFailsEveryCallAtOnce)
{
    port.Close();
    std::vector<uint8_t> buffer(4);
    EXPECT_EQ(port.Write(buffer), std::nullopt);
    EXPECT_EQ(port.Read(buffer), std::nullopt);
    EXPECT_EQ(port.WaitForData(5000), PortWait::Gone);
    EXPECT_FALSE(port.SetBitRate(115200));
    // The clock has not moved since the start: not even the wait of 5000 ms may spend time on a
    // closed port.
    EXPECT_EQ(clock.NowMs(), 0u);
}

TEST(PosixSerialPort, RefusesWhatIsNotATerminal)
{
    FakeClock clock;
    test::TempFolder folder;
    folder.Write("plain.txt", "not a port");
    PosixSerialPort port(clock, clock);
    EXPECT_EQ(port.Open(folder.File("absent")), PortOpenStatus::NoDevice);
    // This file exists and can be opened, so the refusal has to come from its not being a
    // terminal.
    EXPECT_EQ(port.Open(folder.File("plain.txt")), PortOpenStatus::Failed);
}

// Root opens any device, so under root (as in CI) the open runs in a child that has become the
// unprivileged user nobody.
PortOpenStatus OpenAsUnprivilegedUser(const std::string& path)
{
    FakeClock clock;
    // Without root the permission bits already apply, and no child is needed.
    if (::geteuid() != 0)
        return PosixSerialPort(clock, clock).Open(path);
    const passwd* nobody = ::getpwnam("nobody");
    // Where the account is not listed, 65534 is used, the usual number for nobody on Linux.
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    gid_t gid = nobody ? nobody->pw_gid : 65534;
    pid_t child = ::fork();
    if (child == 0) {
        // Groups go first and the user id last, because a process that is no longer root may not
        // change its groups. Setting the real, effective and saved ids together leaves no way
        // back. The child leaves through _exit, so it neither runs the parent's exit handlers nor
        // writes out its copied output buffers.
        bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0
            && ::setresuid(uid, uid, uid) == 0 && ::geteuid() != 0;
        ::_exit(dropped ? static_cast<int>(PosixSerialPort(clock, clock).Open(path)) : kCouldNotDrop);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        ADD_FAILURE() << "the unprivileged child did not run";
    EXPECT_NE(WEXITSTATUS(status), kCouldNotDrop) << "the child could not become user nobody";
    // An exit status keeps only the low 8 bits, so this way back works for PortOpenStatus values
    // from 0 to 255.
    return static_cast<PortOpenStatus>(WEXITSTATUS(status));
}

TEST(PosixSerialPort, TellsPermissionDenied)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Mode 0 shuts out the owner too, so the test also holds when an ordinary user runs it and
    // owns the pty.
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0), 0);
    EXPECT_EQ(OpenAsUnprivilegedUser(pty.slavePath()), PortOpenStatus::PermissionDenied);
}

} // namespace
} // namespace kvw
