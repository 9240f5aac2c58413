#include "platform/Interruption.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <exception>
#include <thread>

#include "platform/StopRequest.h"

namespace kvw {

namespace {

// The command's thread tells the waiting one that it has ended, so the program ends as soon as
// its command does rather than at the next look.
constexpr int kEndedSignal = SIGUSR1;

} // namespace

std::string SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

int RunInterruptibly(const std::function<int(std::stop_token stop)>& command)
{
    // Blocked here before the command's thread starts, so that it inherits the mask and the
    // signals wait for sigwait below.
    sigset_t waited;
    sigemptyset(&waited);
    for (int stopping : { SIGINT, SIGTERM, SIGHUP, kEndedSignal })
        sigaddset(&waited, stopping);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);
    // A write to a closed pipe fails instead of ending the program before its record is written.
    ::signal(SIGPIPE, SIG_IGN);

    std::stop_source stop;
    SetRunningStop(&stop);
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
        if (sigwait(&waited, &received) == 0 && received != kEndedSignal)
            StopAsSignalled(received);
    }
    worker.join();
    SetRunningStop(nullptr);
    pthread_sigmask(SIG_UNBLOCK, &waited, nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return status;
}

} // namespace kvw
