#pragma once

namespace kvw {

// True when stderr is a terminal that moves the cursor on the ANSI escape sequences (carriage
// return, erase to the end of the line), so that a progress line can be redrawn in place.
bool ErrorStreamIsTerminal();

// Makes stdout pass the bytes as they are written, for output with line ends of its own (CSV's
// CR LF); Windows' text mode would add a carriage return before each line feed.
void WriteStandardOutputAsBytes();

} // namespace kvw
