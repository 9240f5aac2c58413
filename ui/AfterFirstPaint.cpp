#include "ui/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kvw::ui {
namespace {

// A window that is never painted (started minimised, say) still gets on with its start-up.
constexpr int kLatestMs = 1000;

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& widget, std::function<void()> work)
        : QObject(&widget)
        , work_(std::move(work))
    {
        widget.installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, &FirstPaintWatch::Run);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint finishes and reaches the screen first.
            QMetaObject::invokeMethod(this, &FirstPaintWatch::Run, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Run()
    {
        if (!work_)
            return;
        std::function<void()> work = std::exchange(work_, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

} // namespace

void AfterFirstPaint(QWidget& widget, std::function<void()> work)
{
    new FirstPaintWatch(widget, std::move(work)); // a child of widget, gone once the work has run
}

} // namespace kvw::ui
