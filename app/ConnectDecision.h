#pragma once

#include <cstdint>
#include <string>

#include "ops/Outcome.h"
#include "platform/Prompts.h"

namespace kvw {

// The two ways the program connects; they differ only in which version replies they accept.
enum class ConnectPath {
    Startup, // the connection at the end of start-up
    Menu, // the "Connect" command
};

struct ConnectOutcome {
    Outcome outcome; // a pass when the Writer's version is accepted
    Message message; // what the user is shown
    std::string firmwareVersionText; // the About box's line
    std::string firmwareVersion; // "3.7" when accepted

    bool accepted() const { return outcome.passed(); }
};

// Judges the handshake and, when it passed, the Writer's version.
ConnectOutcome DecideConnection(ConnectPath path, const ExchangeResult& handshake, uint8_t version);

} // namespace kvw
