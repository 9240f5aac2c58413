#pragma once

namespace kvw {

// True when stderr is a terminal that moves the cursor on the ANSI escape sequences (carriage
// return, erase to the end of the line), so that a progress line can be redrawn in place.
bool ErrorStreamIsTerminal();

} // namespace kvw
