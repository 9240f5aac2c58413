#include "platform/Terminal.h"

#include <unistd.h>

namespace kvw {

bool ErrorStreamIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace kvw
