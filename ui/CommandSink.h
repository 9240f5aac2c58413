#pragma once

#include "ui/CommandId.h"

namespace kvw::ui {

// Where the windows send the commands that the application object carries out: the chip
// operations, the auto run, the target selection, the connection, the firmware update, the
// About box and the buffer file commands. The frame keeps only its own window commands.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual void Execute(CommandId command) = 0;

    // Asks the Writer command that is running to stop at its next block or wait.
    virtual void CancelRunning() { }
};

} // namespace kvw::ui
