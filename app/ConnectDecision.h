#pragma once

#include <cstdint>
#include <string>

#include "platform/Prompts.h"

namespace kvw {

// The two ways the program connects; they differ only in which version replies they accept.
enum class ConnectPath {
    Startup, // the connection at the end of start-up
    Menu, // the "Connect" command
};

struct ConnectOutcome {
    bool accepted = false;
    Message message; // what the user is shown
    std::string firmwareVersionText; // the About box's line
    std::string firmwareVersion; // "3.7" when accepted
};

// Judges the Writer's reply to the version request (0xFF when it did not answer).
ConnectOutcome DecideConnection(ConnectPath path, uint8_t reply);

} // namespace kvw
