#include "production/ReportCharts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>

namespace kvw::production {
namespace {

constexpr size_t kDayLength = 10; // "2026-12-20"
constexpr size_t kHourLength = 13; // "2026-12-20T11"
constexpr int64_t kHourlyUpToHours = 48;

// The hours since 1970 of a time "2026-12-20T11:...", nothing when it does not read as one.
std::optional<int64_t> HourOf(const std::string& time)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    if (std::sscanf(time.c_str(), "%4d-%2u-%2uT%2d", &year, &month, &day, &hour) != 4)
        return std::nullopt;
    std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(month), std::chrono::day(day) };
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date).time_since_epoch().count() * 24 + hour;
}

// The rows' times sort as text: the first and the last are the ends of the period.
bool WithinTwoDays(const std::vector<ProductionRow>& rows)
{
    auto [first, last] = std::minmax_element(
        rows.begin(), rows.end(), [](const ProductionRow& a, const ProductionRow& b) { return a.timeUtc < b.timeUtc; });
    auto from = HourOf(first->timeUtc);
    auto to = HourOf(last->timeUtc);
    return from && to && *to - *from <= kHourlyUpToHours;
}

} // namespace

double YieldPoint::YieldPercent() const
{
    uint64_t all = passed + failed;
    return all == 0 ? 0.0 : 100.0 * static_cast<double>(passed) / static_cast<double>(all);
}

std::vector<YieldPoint> YieldOverTime(const std::vector<ProductionRow>& rows)
{
    std::vector<ProductionRow> judged;
    std::ranges::copy_if(rows, std::back_inserter(judged),
        [](const ProductionRow& row) { return row.IsChipRun() && row.result != Verdict::Cancel; });
    if (judged.empty())
        return {};
    const size_t length = WithinTwoDays(judged) ? kHourLength : kDayLength;
    std::map<std::string, YieldPoint> periods;
    for (const ProductionRow& row : judged) {
        std::string period = row.timeUtc.substr(0, length);
        YieldPoint& point = periods[period];
        point.period = period;
        ++(row.passed() ? point.passed : point.failed);
    }
    std::vector<YieldPoint> points;
    for (auto& [period, point] : periods)
        points.push_back(std::move(point));
    return points;
}

std::vector<std::pair<std::string, uint64_t>> FailuresByReason(const std::vector<ProductionRow>& rows)
{
    std::map<std::string, uint64_t> counts;
    for (const ProductionRow& row : rows) {
        if (row.result == Verdict::Fail)
            ++counts[row.failureReason];
    }
    std::vector<std::pair<std::string, uint64_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

} // namespace kvw::production
