#pragma once

#include <concepts>
#include <utility>

#include "document/ChangeNotifier.h"
#include "document/SettingValues.h"

namespace kvw {

// The document's settings, read-only but through Edit, so that no change passes its views by.
class RecordSettings : public ChangeNotifier {
public:
    const SettingValues& operator*() const { return values_; }
    const SettingValues* operator->() const { return &values_; }

    // Applies change to a copy and keeps it; the views are told once, and only when a value
    // differs.
    template <std::invocable<SettingValues&> Change> void Edit(Change&& change)
    {
        SettingValues next = values_;
        std::forward<Change>(change)(next);
        if (next == values_)
            return;
        values_ = std::move(next);
        NotifyViews();
    }

private:
    SettingValues values_;
};

} // namespace kvw
