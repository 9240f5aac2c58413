#include "platform/Terminal.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace kvw {

// A console takes the escape sequences once asked to (Windows 10 and later); a file or a pipe
// has no console mode at all.
bool ErrorStreamIsTerminal()
{
    HANDLE stream = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (stream == INVALID_HANDLE_VALUE || !::GetConsoleMode(stream, &mode))
        return false;
    return ::SetConsoleMode(stream, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void WriteStandardOutputAsBytes()
{
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

} // namespace kvw
