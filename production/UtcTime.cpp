#include "production/UtcTime.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace kvw::production {

std::string UtcTimestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    auto milliseconds = duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(milliseconds % 1000));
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
    return true;
}

} // namespace kvw::production
