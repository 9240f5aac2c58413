#include "platform/posix/PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "platform/Clock.h"
#include "platform/posix/DescriptorWait.h"

namespace kvw {

namespace {

constexpr std::array<std::pair<uint32_t, speed_t>, 12> kRates { {
    { 1200, B1200 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
    { 230400, B230400 },
    { 460800, B460800 },
    { 921600, B921600 },
    { 1000000, B1000000 },
} };

std::optional<speed_t> SpeedFor(uint32_t rate)
{
    auto found = std::find_if(kRates.begin(), kRates.end(), [rate](const auto& entry) { return entry.first == rate; });
    if (found == kRates.end())
        return std::nullopt;
    return found->second;
}

// Root passes TIOCEXCL, so an exclusive hold by someone else is asked for, not only met at open.
PortOpenStatus TakeExclusive(int fd)
{
    int alreadyExclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &alreadyExclusive) == 0 && alreadyExclusive)
        return PortOpenStatus::Busy;
    return ::ioctl(fd, TIOCEXCL) == 0 ? PortOpenStatus::Open : PortOpenStatus::Failed;
}

PortOpenStatus ConfigureLine(int fd)
{
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return PortOpenStatus::Failed;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    ::tcsetattr(fd, TCSANOW, &settings);
    // A pseudo-terminal has no modem lines; a real adapter needs them on.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    return PortOpenStatus::Open;
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

PortOpenStatus OpenStatusFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return PortOpenStatus::NoDevice;
    case EACCES:
    case EPERM:
    case EROFS:
        return PortOpenStatus::PermissionDenied;
    case EBUSY:
        return PortOpenStatus::Busy;
    default:
        return PortOpenStatus::Failed;
    }
}

PosixSerialPort::~PosixSerialPort()
{
    Close();
}

PortOpenStatus PosixSerialPort::Open(const std::string& devicePath)
{
    Close();
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenStatusFromErrno(errno);
    PortOpenStatus status = TakeExclusive(fd);
    if (status == PortOpenStatus::Open)
        status = ConfigureLine(fd);
    if (status != PortOpenStatus::Open) {
        ::close(fd);
        return status;
    }
    fd_ = fd;
    Purge();
    return PortOpenStatus::Open;
}

void PosixSerialPort::Close()
{
    if (fd_ < 0)
        return;
    // A pseudo-terminal keeps the exclusive mark after the last close; the next open would fail.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

bool PosixSerialPort::SetBitRate(uint32_t rate)
{
    std::optional<speed_t> speed = SpeedFor(rate);
    termios settings {};
    if (fd_ < 0 || !speed || ::tcgetattr(fd_, &settings) != 0)
        return false;
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
}

void PosixSerialPort::DiscardOutput()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCOFLUSH);
}

void PosixSerialPort::Purge()
{
    if (fd_ < 0)
        return;
    // Only unread input is stale. Output was handed over by the blocking Send; flushing it on a
    // pseudo-terminal would pull bytes out of the peer's queue before the peer has read them.
    ::tcflush(fd_, TCIFLUSH);
    ::ioctl(fd_, TIOCCBRK);
}

std::optional<size_t> PosixSerialPort::Write(std::span<const uint8_t> bytes)
{
    if (fd_ < 0)
        return std::nullopt;
    const uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(TotalBoundMs(bytes.size()));
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && !WouldBlock(errno))
            return std::nullopt;
        PortWait ready = AwaitReady(POLLOUT, RemainingMs(deadline));
        if (ready == PortWait::Gone)
            return std::nullopt;
        if (ready == PortWait::TimedOut)
            break;
    }
    return written;
}

std::optional<size_t> PosixSerialPort::Read(std::span<uint8_t> buffer)
{
    if (fd_ < 0)
        return std::nullopt;
    const uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(TotalBoundMs(buffer.size()));
    size_t got = 0;
    while (got < buffer.size()) {
        int wait = RemainingMs(deadline);
        if (got > 0)
            wait = std::min(wait, kReadIntervalMs);
        PortWait ready = AwaitReady(POLLIN, wait);
        if (ready == PortWait::Gone)
            return std::nullopt;
        if (ready == PortWait::TimedOut)
            break;
        ssize_t count = ::read(fd_, buffer.data() + got, buffer.size() - got);
        if (count > 0)
            got += static_cast<size_t>(count);
        else if (count == 0 || !WouldBlock(errno))
            return std::nullopt; // a hung-up terminal reads as end of file or EIO
    }
    return got;
}

PortWait PosixSerialPort::WaitForData(int timeoutMs)
{
    if (fd_ < 0)
        return PortWait::Gone;
    return AwaitReady(POLLIN, timeoutMs);
}

// Data means the descriptor is ready for the events asked for, reading or writing.
PortWait PosixSerialPort::AwaitReady(short events, int timeoutMs)
{
    int seen = wait_.PollFd(fd_, events, std::max(timeoutMs, 0));
    // A vanished device may still report input; there is nothing worth reading behind it.
    if (seen < 0 || (seen & (POLLHUP | POLLERR | POLLNVAL)))
        return PortWait::Gone;
    return (seen & events) ? PortWait::Data : PortWait::TimedOut;
}

int PosixSerialPort::RemainingMs(uint64_t deadline) const
{
    uint64_t now = clock_.NowMs();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

} // namespace kvw
