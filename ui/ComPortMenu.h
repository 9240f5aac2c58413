#pragma once

#include <QMenu>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenuBar;

namespace kvw {
class SysDoc;
}

namespace kvw::ui {

class PortSource;

// The "COM Port" popup at the top of "Setting(&O)": the serial ports present, each with its
// description, the document's comPort checked. Rebuilt from the port source every time, so an
// adapter plugged in while the program runs appears without a restart.
class ComPortMenu {
public:
    struct Port {
        unsigned number;
        std::string description;
    };

    ComPortMenu(SysDoc& document, PortSource& source);

    // Lists the ports and renews the popup and the check mark in the menu bar's "Setting(&O)";
    // a remembered port that is gone gives way to the first port found, one the system still has
    // stays, listed or not. Leaves everything as it is when the ports cannot be listed.
    void Rebuild(QMenuBar& menuBar);

    // Makes port command - 36864 the document's port; does not open it.
    void OnComPort(int command);

    // Takes the popup out of "Setting(&O)" before the menu bar goes.
    void Detach(QMenuBar& menuBar);

    QMenu& popup() { return popup_; }

    // The system's ports that are COM ports; nothing when they cannot be listed.
    std::optional<std::vector<Port>> EnumerateSerialPorts() const;

    // "COM3" and "com3" give 3; "COM3:", "COM" and names of 256 bytes or more give nothing.
    static std::optional<unsigned> PortNumberOf(std::string_view portName);
    static bool IsNumeric(std::string_view text);

    // Position of the first item whose text, access key marks included, is text; -1 when none.
    static int FindMenuItem(const QList<QAction*>& items, const QString& text);

    static constexpr const char* kSettingText = "Setting(&O)";
    static constexpr const char* kComPortText = "COM Port";

private:
    QMenu* SettingMenu(QMenuBar& menuBar) const;
    void FillItems(const std::vector<Port>& ports);

    SysDoc& document_;
    PortSource& source_;
    QMenu popup_;
};

} // namespace kvw::ui
