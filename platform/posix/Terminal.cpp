#include "platform/Terminal.h"

#include <unistd.h>

namespace kvw {

bool ErrorStreamIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

// POSIX streams have no text mode.
void WriteStandardOutputAsBytes()
{
}

} // namespace kvw
