#pragma once

#include <optional>
#include <string>

namespace kvw {

// Whether the Writer on the main window's port was heard the last time it was asked.
enum class WriterReach {
    NotConnected,
    StartupFailed, // the start-up connection got no answer and no command has been answered since
    Connected,
};

// What the main window is doing with its port.
enum class WriterActivity {
    Idle,
    Busy, // a command is running
    Lent, // the production window holds the port
};

struct WriterStatus {
    int port = 0; // the COM number
    std::string firmwareVersion; // "3.7"; empty before the Writer has answered a handshake
    WriterReach reach = WriterReach::NotConnected;
    WriterActivity activity = WriterActivity::Idle;
};

// One line for the status bar: "COM1 | firmware 3.7 | connected".
std::string DescribeWriter(const WriterStatus& status);

// The reach after a command that heard the Writer (true), found it silent or gone (false), or
// never asked it (nullopt). A failed start-up stays told until the Writer answers.
WriterReach ReachAfter(WriterReach before, std::optional<bool> heard);

} // namespace kvw
