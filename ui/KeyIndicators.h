#pragma once

#include <QObject>
#include <array>
#include <string>

class QLabel;
class QStatusBar;

namespace kvw::ui {

// The status bar's CAP, NUM and SCRL panes: each shows its text while its lock key is on. The
// state comes from the keyboard lights the kernel lists; without them the panes stay dim.
class KeyIndicators final : public QObject {
    Q_OBJECT

public:
    // ledFolder: where the kernel lists the keyboard lights.
    explicit KeyIndicators(QStatusBar& statusBar, std::string ledFolder = "/sys/class/leds");

    void Refresh();
    QLabel& pane(int index) const { return *panes_[static_cast<size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsLit(const std::string& lightSuffix) const;

    std::string ledFolder_;
    std::array<QLabel*, 3> panes_ {};
};

} // namespace kvw::ui
