#pragma once

namespace kvw {

// What the application asks of its main window; a run without windows does nothing here.
class AppShell {
public:
    virtual ~AppShell() = default;

    // Repaint the main window at once, before a blocking exchange.
    virtual void UpdateWindow() { }

    // Show the tool bar again after a successful connection.
    virtual void ShowToolBar() { }
};

} // namespace kvw
