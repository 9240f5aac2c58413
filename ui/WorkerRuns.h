#pragma once

#include <functional>

namespace kvw::ui {

// How a part of the window has work done on the Writer's worker thread. run queues the work
// and calls done on the GUI thread once it is over; runAndWait does the work while the window
// keeps answering. Both say false, doing nothing, when the worker is not free for it.
struct WorkerRuns {
    std::function<bool(std::function<void()> work, std::function<void()> done)> run;
    std::function<bool(const std::function<void()>& work)> runAndWait;
};

} // namespace kvw::ui
