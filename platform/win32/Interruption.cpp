#include "platform/Interruption.h"

#include <windows.h>

#include <csignal>
#include <string>

#include "platform/StopRequest.h"

namespace kvw {

namespace {

// The console calls its handler on a thread of its own.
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
        SetRunningStop(&stop);
        ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }
    ~ConsoleControlHandler()
    {
        ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        SetRunningStop(nullptr);
    }
    ConsoleControlHandler(const ConsoleControlHandler&) = delete;
    ConsoleControlHandler& operator=(const ConsoleControlHandler&) = delete;
};

} // namespace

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
