#include "platform/Interruption.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>

namespace kvw {

namespace {

// The stop of the command now running; the console calls its handler on a thread of its own.
std::atomic<std::stop_source*> running { nullptr };
std::atomic<int> stoppingSignal { 0 };

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console or logging off ends the program as usual
    StopAsSignalled(SIGINT);
    return TRUE;
}

// Takes the handler back however the command ends.
class ConsoleControlHandler {
public:
    explicit ConsoleControlHandler(std::stop_source& stop)
    {
        running = &stop;
        ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }
    ~ConsoleControlHandler()
    {
        ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        running = nullptr;
    }
    ConsoleControlHandler(const ConsoleControlHandler&) = delete;
    ConsoleControlHandler& operator=(const ConsoleControlHandler&) = delete;
};

} // namespace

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

std::string SignalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
}

// The console's handler already runs beside the command, so the command keeps this thread.
int RunInterruptibly(const std::function<int(std::stop_token stop)>& command)
{
    std::stop_source stop;
    ConsoleControlHandler handler(stop);
    return command(stop.get_token());
}

} // namespace kvw
