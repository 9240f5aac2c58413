/*
 * Keeps views as borrowed pointers: each must be removed before it dies, and none added or removed
 * while NotifyViews loops.
 */
#include "document/ChangeNotifier.h"

#include <algorithm>

namespace kvw {

void ChangeNotifier::AddView(DocumentView& view)
{
    views_.push_back(&view);
    view.OnDocumentUpdate();
}

void ChangeNotifier::RemoveView(DocumentView& view)
{
    std::erase(views_, &view);
}

void ChangeNotifier::NotifyViews() const
{
    for (DocumentView* view : views_)
        view->OnDocumentUpdate();
}

} // namespace kvw
