/*
 * Adds up the stations' counters and formats the totals as one status line.
 */
#include "gang/RunSummary.h"

#include <cstdio>

#include "gang/GangRunner.h"

namespace kvw {

RunSummary Summarize(const GangRunner& runner, uint64_t elapsedMs)
{
    RunSummary summary { .writers = runner.size(), .elapsedMs = elapsedMs };
    for (size_t i = 0; i < runner.size(); ++i) {
        const Station& station = runner.station(i);
        summary.passed += station.passCount();
        // A station counts a cancelled run among its failures too: 3 failures with 1 cancelled add
        // 2 here.
        summary.failed += station.failCount() - station.cancelCount();
        summary.cancelled += station.cancelCount();
    }
    return summary;
}

std::string DescribeRun(const RunSummary& summary)
{
    const int judged = summary.passed + summary.failed;
    char yield[32] = "yield -";
    // With no chip judged the dash stays, which also keeps the division from a zero divisor.
    if (judged > 0)
        std::snprintf(yield, sizeof yield, "yield %.1f %%", 100.0 * summary.passed / judged);
    const uint64_t seconds = summary.elapsedMs / 1000;
    char elapsed[32];
    // Minutes are not carried into hours: 3725000 ms reads 62:05.
    std::snprintf(elapsed, sizeof elapsed, "%llu:%02llu elapsed", static_cast<unsigned long long>(seconds / 60),
        static_cast<unsigned long long>(seconds % 60));
    return std::to_string(summary.writers) + (summary.writers == 1 ? " Writer" : " Writers")
        + " | chips: " + std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) + " failed, "
        + std::to_string(summary.cancelled) + " cancelled | " + yield + " | " + elapsed;
}

} // namespace kvw
