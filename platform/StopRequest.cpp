/*
 * Passes a stopping signal on to the running command: StopAsSignalled keeps the first signal for
 * StoppingSignal and asks the stop source registered by SetRunningStop, if any, to stop.
 */
#include "platform/StopRequest.h"

#include <atomic>

#include "platform/Interruption.h"

namespace kvw {

namespace {

std::atomic<std::stop_source*> running { nullptr };
std::atomic<int> stoppingSignal { 0 };

} // namespace

void SetRunningStop(std::stop_source* stop)
{
    running = stop;
}

void StopAsSignalled(int signal)
{
    int none = 0;
    stoppingSignal.compare_exchange_strong(none, signal); // the first one says why
    if (std::stop_source* stop = running.load())
        stop->request_stop();
}

int StoppingSignal()
{
    return stoppingSignal;
}

} // namespace kvw
