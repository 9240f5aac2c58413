#include "production/UtcTime.h"

#include <cctype>
#include <cstdio>

namespace kvw::production {

// The calendar of <chrono>, so that no system call (gmtime_r or gmtime_s) is needed.
std::string UtcTimestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto moment = floor<milliseconds>(time);
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss clock(moment - day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
        static_cast<int>(clock.subseconds().count()));
    return text;
}

bool IsUtcDateText(const std::string& text)
{
    // Digits where the pattern has 9, the other characters as they stand; the text may end
    // after the date, the minutes, the seconds or the milliseconds, with or without a Z.
    static const std::string kPattern = "9999-99-99T99:99:99.999";
    std::string body = !text.empty() && text.back() == 'Z' ? text.substr(0, text.size() - 1) : text;
    bool endsWell = body.size() == 10 || body.size() == 16 || body.size() == 19 || body.size() == 23;
    if (!endsWell || (body.size() == 10 && body.size() != text.size()))
        return false;
    for (size_t i = 0; i < body.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(body[i])) != 0;
        if (kPattern[i] == '9' ? !digit : body[i] != kPattern[i])
            return false;
    }
    // A day of the calendar, and a time of the day: a 2026-02-30 would take no row or every row.
    auto number = [&body](size_t at, size_t length) {
        return body.size() < at + length ? 0 : std::stoi(body.substr(at, length));
    };
    using namespace std::chrono;
    year_month_day date { year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
        day(static_cast<unsigned>(number(8, 2))) };
    return date.ok() && number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60;
}

} // namespace kvw::production
