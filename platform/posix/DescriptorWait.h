#pragma once

namespace kvw {

// The waits of a POSIX serial port for its descriptor. A test clock implements it too, so that
// the time a silent peer costs passes in the test's own time.
class DescriptorWait {
public:
    virtual ~DescriptorWait() = default;

    // Waits until fd has one of the poll events, or the time-out passes; -1 waits without limit.
    // Returns the events seen (0 on time-out), or -1 when poll itself failed.
    virtual int PollFd(int fd, short events, int timeoutMs) = 0;
};

// poll(2) itself.
DescriptorWait& SystemDescriptorWait();

} // namespace kvw
