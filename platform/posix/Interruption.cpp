#include "platform/Interruption.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <thread>

namespace kvw {

namespace {

// The command's thread tells the waiting one that it has ended, so the program ends as soon as
// its command does rather than at the next look.
constexpr int kEndedSignal = SIGUSR1;

} // namespace

int RunInterruptibly(const std::function<int(std::stop_token stop)>& command)
{
    // Blocked here before the command's thread starts, so that it inherits the mask and the
    // signal waits for sigwait below.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGINT);
    sigaddset(&waited, kEndedSignal);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);

    std::stop_source stop;
    int status = 0;
    std::exception_ptr failure;
    const pthread_t waiter = pthread_self();
    std::thread worker([&] {
        try {
            status = command(stop.get_token());
        } catch (...) {
            failure = std::current_exception(); // for the program's last-resort handler
        }
        pthread_kill(waiter, kEndedSignal);
    });
    // The ended signal comes exactly once and is taken here, so none is left pending when the
    // mask is lifted.
    for (int received = 0; received != kEndedSignal;) {
        if (sigwait(&waited, &received) == 0 && received == SIGINT)
            stop.request_stop();
    }
    worker.join();
    pthread_sigmask(SIG_UNBLOCK, &waited, nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return status;
}

} // namespace kvw
