/*
 * An event filter, installed only when the variable is set, writes one timestamp at the first
 * paint event it sees and then removes itself.
 */
#include "ui/FirstPaintReport.h"

#include <QEvent>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace kvw::ui {

FirstPaintReport::FirstPaintReport(std::string path, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
{
}

void FirstPaintReport::WatchIfAsked(QObject& widget)
{
    if (const char* path = std::getenv("KVW_FIRST_PAINT_FILE"))
        widget.installEventFilter(new FirstPaintReport(path, &widget));
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        std::ofstream(path_) << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << "\n";
        // Each write would truncate the file, so a later paint would replace the first time.
        watched->removeEventFilter(this);
    }
    return false;
}

} // namespace kvw::ui
