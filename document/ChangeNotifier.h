#pragma once

#include <vector>

#include "document/DocumentView.h"

namespace kvw {

// A part of the document that tells its views of every change, in subscription order. A view is
// told once as it subscribes, so that it shows the part as it is and never misses a change.
class ChangeNotifier {
public:
    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    void AddView(DocumentView& view);
    void RemoveView(DocumentView& view);

protected:
    ~ChangeNotifier() = default;
    void NotifyViews() const;

private:
    std::vector<DocumentView*> views_;
};

} // namespace kvw
