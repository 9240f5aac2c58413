/*
 * Waits on one descriptor with poll, through a single stateless object that all callers share.
 */
#include "platform/posix/DescriptorWait.h"

#include <poll.h>

#include <cerrno>

namespace kvw {

namespace {

class PollWait final : public DescriptorWait {
public:
    int PollFd(int fd, short events, int timeoutMs) override
    {
        pollfd entry { fd, events, 0 };
        for (;;) {
            int ready = ::poll(&entry, 1, timeoutMs);
            // poll reports POLLHUP, POLLERR and POLLNVAL unasked, so the result can hold bits
            // outside events.
            if (ready >= 0)
                return ready == 0 ? 0 : entry.revents;
            if (errno != EINTR)
                return -1;
        }
    }
};

} // namespace

DescriptorWait& SystemDescriptorWait()
{
    static PollWait wait;
    return wait;
}

} // namespace kvw
