#include "gang/PortList.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/PortNames.h"

namespace kvw {

namespace {

std::optional<int> ComNumber(const std::string& text)
{
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1 || number > PortNames::kHighestPort)
        return std::nullopt;
    return number;
}

// "5-8": COM5 to COM8.
std::optional<std::vector<StationPort>> ComRange(const std::string& item, const SinglePortParser& single)
{
    size_t dash = item.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    std::optional<StationPort> first = single(item.substr(0, dash));
    std::optional<StationPort> last = single(item.substr(dash + 1));
    if (!first || !last || first->comNumber == 0 || last->comNumber < first->comNumber)
        return std::nullopt;
    std::vector<StationPort> ports;
    for (int number = first->comNumber; number <= last->comNumber; ++number)
        ports.push_back(StationPort { .comNumber = number });
    return ports;
}

} // namespace

std::optional<StationPort> ParseSinglePort(const std::string& text)
{
    if (text.starts_with('/'))
        return StationPort { .devicePath = text };
    std::optional<int> number = ComNumber(text);
    if (!number)
        return std::nullopt;
    return StationPort { .comNumber = *number };
}

std::optional<PortList> ParsePortList(const std::string& text, const SinglePortParser& single)
{
    if (text == "all")
        return PortList { .all = true };
    PortList list;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        // A device path may hold a dash, so an item is a range only when it is not one port.
        std::optional<StationPort> port = single(item);
        std::optional<std::vector<StationPort>> ports
            = port ? std::vector<StationPort> { *port } : ComRange(item, single);
        if (!ports)
            return std::nullopt;
        for (const StationPort& each : *ports) {
            if (std::find(list.ports.begin(), list.ports.end(), each) != list.ports.end())
                return std::nullopt;
            list.ports.push_back(each);
        }
    }
    if (list.ports.empty())
        return std::nullopt;
    return list;
}

} // namespace kvw
