/*
 * Sums rows into counts per hour and per failure reason, and turns these into chart points on
 * request. Adding keeps the finest period, the hour, because the choice between hours and days
 * depends on the first and last row and can only be made at the end.
 */
#include "production/ReportCharts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    // sscanf checks no ranges, so a date such as month 13 is caught by ok().
    std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(month), std::chrono::day(day) };
    if (!date.ok())
        return std::nullopt;
    // Whole days times 24 plus the hour: 1970-01-02T03 gives 27.
    return std::chrono::sys_days(date).time_since_epoch().count() * 24 + hour;
}

// The hours' texts sort as time: the first and the last are the ends of the period.
bool WithinTwoDays(const std::map<std::string, YieldPoint>& hours)
{
    // Needs at least one hour in the map; YieldOverTime returns early for an empty one.
    auto from = HourOf(hours.begin()->first);
    auto to = HourOf(hours.rbegin()->first);
    // From 2026-12-20T11 to 2026-12-22T11 is 48 hours and still hourly; one hour more goes to
    // days, as does an end that does not read.
    return from && to && *to - *from <= kHourlyUpToHours;
}

} // namespace

double YieldPoint::YieldPercent() const
{
    uint64_t all = passed + failed;
    return all == 0 ? 0.0 : 100.0 * static_cast<double>(passed) / static_cast<double>(all);
}

void ChartTally::Add(const ProductionRow& row)
{
    // Counted before the chip run test, so a failed erase or read adds its reason too.
    if (row.result == Verdict::Fail)
        ++reasons_[row.failureReason];
    if (!row.IsChipRun() || row.result == Verdict::Cancel)
        return;
    std::string hour = row.timeUtc.substr(0, kHourLength);
    YieldPoint& point = hours_[hour];
    point.period = hour;
    ++(row.passed() ? point.passed : point.failed);
}

std::vector<YieldPoint> ChartTally::YieldOverTime() const
{
    if (hours_.empty())
        return {};
    const size_t length = WithinTwoDays(hours_) ? kHourLength : kDayLength;
    std::map<std::string, YieldPoint> periods;
    for (const auto& [hour, counts] : hours_) {
        // At day length the hours T11 and T12 of one date fall into one period and their counts
        // add up; at hour length the text stays whole.
        std::string period = hour.substr(0, length);
        YieldPoint& point = periods[period];
        point.period = period;
        point.passed += counts.passed;
        point.failed += counts.failed;
    }
    std::vector<YieldPoint> points;
    for (auto& [period, point] : periods)
        points.push_back(std::move(point));
    return points;
}

std::vector<std::pair<std::string, uint64_t>> ChartTally::FailuresByReason() const
{
    std::vector<std::pair<std::string, uint64_t>> sorted(reasons_.begin(), reasons_.end());
    // The map hands the reasons over in text order, and the stable sort keeps that order among
    // equal counts.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

} // namespace kvw::production
