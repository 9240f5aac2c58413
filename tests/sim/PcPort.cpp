/*
 * Opens a terminal device in raw mode and moves bytes over it within a time limit. The calls share
 * one descriptor, which is -1 while closed; Reopen closes it and opens the same path again.
 * Failures raise no error: a test sees them through isOpen or through fewer bytes than it asked
 * for.
 */
#include "tests/sim/PcPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace kvw::test {

PcPort::PcPort(std::string path)
    : path_(std::move(path))
{
    Open();
}

PcPort::~PcPort()
{
    Close();
}

void PcPort::Open()
{
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Without raw mode the terminal would hold input back until a line feed and treat some byte
    // values as control characters.
    termios settings {};
    ::tcgetattr(fd_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
}

void PcPort::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PcPort::Reopen()
{
    Close();
    Open();
}

void PcPort::Send(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            return;
        done += static_cast<size_t>(put);
    }
}

std::vector<uint8_t> PcPort::Receive(size_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, so bytes that trickle in do not prolong it.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> bytes(count);
    size_t got = 0;
    while (got < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd { fd_, POLLIN, 0 };
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0 || !(fd.revents & POLLIN))
            break;
        ssize_t n = ::read(fd_, bytes.data() + got, count - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool PcPort::HungUp(int timeoutMs)
{
    pollfd fd { fd_, POLLIN, 0 };
    // poll reports POLLHUP without being asked for it.
    return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLHUP);
}

} // namespace kvw::test
