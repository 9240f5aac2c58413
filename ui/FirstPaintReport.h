#pragma once

#include <QObject>
#include <string>

namespace kvw::ui {

// For the start-up benchmark: when KVW_FIRST_PAINT_FILE names a file, the wall-clock time of
// the first paint of the watched widget goes there, in nanoseconds since the epoch, so that a
// script can measure from the program's exec to its first painted frame.
class FirstPaintReport final : public QObject {
public:
    // Watches widget when the variable is set; does nothing otherwise.
    static void WatchIfAsked(QObject& widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstPaintReport(std::string path, QObject* parent);

    std::string path_;
};

} // namespace kvw::ui
