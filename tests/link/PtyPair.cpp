/*
 * Opens a pseudo-terminal and moves raw bytes through its master side, while SlaveQueue watches
 * the other side's input through a second descriptor. A failed construction leaves the master at
 * -1, so ok() has to be checked before bytes are exchanged. Later failures show only as fewer
 * bytes or a false result.
 */
#include "tests/link/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kvw::test {

PtyPair::PtyPair()
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return;
    const char* name = ::ptsname(master);
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || !name) {
        ::close(master);
        return;
    }
    // ptsname may reuse its storage on a later call, so the path is copied, and only once all the
    // steps succeeded.
    slavePath_ = name;
    master_ = master;
}

PtyPair::~PtyPair()
{
    CloseMaster();
}

void PtyPair::Write(const std::vector<uint8_t>& bytes) const
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

std::vector<uint8_t> PtyPair::ReadAll(int quietMs) const
{
    constexpr int kFirstByteMs = 5000;
    std::vector<uint8_t> bytes;
    pollfd entry { master_, POLLIN, 0 };
    // Each chunk starts the quietMs wait afresh. A hang-up without POLLIN also ends the loop.
    while (::poll(&entry, 1, bytes.empty() ? kFirstByteMs : quietMs) > 0 && (entry.revents & POLLIN)) {
        uint8_t chunk[256];
        ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void PtyPair::CloseMaster()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

SlaveQueue::SlaveQueue(const PtyPair& pty)
    : fd_(::open(pty.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
}

SlaveQueue::~SlaveQueue()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SlaveQueue::WaitFor(size_t count, int timeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int queued = 0;
    // FIONREAD counts the queued bytes without taking them, so the code under test can still read
    // them. On a descriptor of -1 it fails at once.
    while (::ioctl(fd_, FIONREAD, &queued) == 0 && static_cast<size_t>(queued) < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fd_ >= 0 && static_cast<size_t>(queued) >= count;
}

} // namespace kvw::test
