#include "platform/Interruption.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <thread>

namespace kvw {

namespace {

// How often the waiting thread looks whether the command has ended.
constexpr long kWatchTickNs = 50'000'000;

} // namespace

int RunInterruptibly(const std::function<int(std::stop_token stop)>& command)
{
    // Blocked here before the command's thread starts, so that it inherits the mask and the
    // signal waits for sigtimedwait below.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);

    std::stop_source stop;
    std::atomic<bool> ended = false;
    int status = 0;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            status = command(stop.get_token());
        } catch (...) {
            failure = std::current_exception(); // for the program's last-resort handler
        }
        ended = true;
    });
    const timespec tick { 0, kWatchTickNs };
    while (!ended) {
        if (sigtimedwait(&interrupt, nullptr, &tick) == SIGINT)
            stop.request_stop();
    }
    worker.join();
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return status;
}

} // namespace kvw
