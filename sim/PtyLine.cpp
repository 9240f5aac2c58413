#include "sim/PtyLine.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace kvw::sim {

namespace {

// While the program has the port closed the master reports a hang-up at once on every poll;
// this pause keeps the wait for its return from spinning.
constexpr int kHangUpPauseMs = 10;

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool SetRawLine(int fd)
{
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    settings.c_cflag |= CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PtyLine::~PtyLine()
{
    CloseFd(master_);
    CloseFd(stopRead_);
    CloseFd(stopWrite_);
}

bool PtyLine::Open()
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    stopRead_ = pipeFds[0];
    stopWrite_ = pipeFds[1];

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0)
        return false;
    // ptsname_r: several simulators may open their terminals at once, each in its own thread.
    char name[64];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0
        || !SetRawLine(master_)) {
        CloseFd(master_);
        return false;
    }
    slavePath_ = name;
    return true;
}

bool PtyLine::WaitFor(short events, int timeoutMs, short& revents)
{
    pollfd fds[2] = { { master_, events, 0 }, { stopRead_, POLLIN, 0 } };
    int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR)
        fds[0].revents = POLLERR;
    revents = fds[0].revents;
    return fds[1].revents == 0;
}

void PtyLine::PauseWhileHungUp(int timeoutMs)
{
    pollfd stop { stopRead_, POLLIN, 0 };
    ::poll(&stop, 1, timeoutMs < 0 ? kHangUpPauseMs : std::min(timeoutMs, kHangUpPauseMs));
}

PtyLine::Event PtyLine::Read(std::span<uint8_t> buffer, int timeoutMs, size_t& count)
{
    count = 0;
    if (master_ < 0)
        return Event::Closed;
    short revents = 0;
    waiting_ = true;
    bool stopped = !WaitFor(POLLIN, timeoutMs, revents);
    waiting_ = false;
    if (stopped)
        return Event::Stopped;
    if (revents & POLLIN) {
        ssize_t got = ::read(master_, buffer.data(), buffer.size());
        if (got > 0) {
            count = static_cast<size_t>(got);
            return Event::Data;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return Event::Quiet;
    }
    if (revents & (POLLHUP | POLLIN)) {
        // Reading a master whose slave is closed fails with EIO: the program has let go of the port.
        PauseWhileHungUp(timeoutMs);
        return Event::HungUp;
    }
    if (revents & (POLLERR | POLLNVAL))
        return Event::Closed;
    return Event::Quiet;
}

bool PtyLine::StopRequested() const
{
    pollfd stop { stopRead_, POLLIN, 0 };
    return ::poll(&stop, 1, 0) > 0;
}

bool PtyLine::Write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        if (master_ < 0 || StopRequested())
            return false;
        ssize_t put = ::write(master_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes = bytes.subspan(static_cast<size_t>(put));
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The program is not reading and the terminal's queue is full: wait until it drains.
        short revents = 0;
        if (!WaitFor(POLLOUT, -1, revents) || !(revents & POLLOUT))
            return false;
    }
    return true;
}

void PtyLine::HangUp()
{
    std::lock_guard lock(masterMutex_);
    CloseFd(master_);
}

// The queue is looked at before the wait: bytes are only read after the wait has ended, so a
// wait still under way with an empty queue has read nothing since. The poll also moves bytes
// the terminal still holds on their way into the queue.
bool PtyLine::AwaitsInput() const
{
    std::lock_guard lock(masterMutex_);
    if (master_ < 0)
        return false;
    pollfd entry { master_, POLLIN, 0 };
    bool queued = ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);
    return !queued && waiting_;
}

void PtyLine::Pause(int milliseconds)
{
    pollfd stop { stopRead_, POLLIN, 0 };
    ++pauses_;
    pausingMs_ = milliseconds;
    ::poll(&stop, 1, milliseconds);
    pausingMs_ = 0;
}

void PtyLine::RequestStop()
{
    if (stopWrite_ >= 0) {
        char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(stopWrite_, &wake, 1);
    }
}

} // namespace kvw::sim
