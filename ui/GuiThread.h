#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace kvw::ui {

// The Writer's commands run on a worker thread, but widgets live on the GUI thread: what the
// core tells a widget goes there through the event queue, in the order it was told. A widget
// that is gone by then hears nothing.
inline bool OnGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// At once on the GUI thread; from elsewhere queued, without waiting.
template <typename Work> void RunOnGuiThread(QObject* context, Work&& work)
{
    if (OnGuiThread())
        work();
    else
        QMetaObject::invokeMethod(context, std::forward<Work>(work), Qt::QueuedConnection);
}

// At once on the GUI thread; from elsewhere queued, and the caller waits for it: a question
// blocks only the worker that asks it.
template <typename Work> void RunOnGuiThreadAndWait(QObject* context, Work&& work)
{
    if (OnGuiThread())
        work();
    else
        QMetaObject::invokeMethod(context, std::forward<Work>(work), Qt::BlockingQueuedConnection);
}

} // namespace kvw::ui
