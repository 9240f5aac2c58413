/*
 * Turns a port list into station ports, and separately finds a COM number that lies out of range.
 * ParsePortList tries each item as one port, then as a range, and gives up the whole list at the
 * first bad item. ComNumberOutsideRange splits the text at the same commas but looks only for
 * numbers that parse and name no COM port.
 */
#include "gang/PortList.h"

#include <algorithm>
#include <sstream>

#include "gang/PortChoice.h"
#include "platform/PortNames.h"

namespace kvw {

namespace {

std::optional<StationPort> OnePort(const std::string& text)
{
    std::optional<PortChoice> spec = ParsePortChoice(text);
    if (!spec)
        return std::nullopt;
    if (!spec->comNumber)
        return StationPort { .devicePath = spec->devicePath };
    // ParsePortChoice lets out-of-range numbers through, so "0" and "257" are stopped here.
    if (!PortNames::IsComNumber(*spec->comNumber))
        return std::nullopt;
    return StationPort { .comNumber = *spec->comNumber };
}

// "5-8": COM5 to COM8.
std::optional<std::vector<StationPort>> ComRange(const std::string& item)
{
    size_t dash = item.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    std::optional<StationPort> first = OnePort(item.substr(0, dash));
    std::optional<StationPort> last = OnePort(item.substr(dash + 1));
    // A comNumber of 0 means a device path, which can't begin a range; as the end it fails too,
    // being below any valid first number. "5-5" is a range of one port.
    if (!first || !last || first->comNumber == 0 || last->comNumber < first->comNumber)
        return std::nullopt;
    std::vector<StationPort> ports;
    for (int number = first->comNumber; number <= last->comNumber; ++number)
        ports.push_back(StationPort { .comNumber = number });
    return ports;
}

// Paths, valid numbers and text that does not parse all give nullopt.
std::optional<int> OutsideRange(const std::string& text)
{
    std::optional<PortChoice> spec = ParsePortChoice(text);
    if (!spec || !spec->comNumber || PortNames::IsComNumber(*spec->comNumber))
        return std::nullopt;
    return spec->comNumber;
}

} // namespace

std::optional<int> ComNumberOutsideRange(const std::string& text)
{
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        std::optional<int> outside = OutsideRange(item);
        // A range's dash is not a minus sign: "-3" is the number, "1-300" the range.
        if (size_t dash = item.find('-', 1); !outside && dash != std::string::npos) {
            // For "250-256" the first end is valid and 256 is returned; when both ends are
            // outside, the first is returned.
            outside = OutsideRange(item.substr(0, dash));
            if (!outside)
                outside = OutsideRange(item.substr(dash + 1));
        }
        if (outside)
            return outside;
    }
    return std::nullopt;
}

std::optional<PortList> ParsePortList(const std::string& text)
{
    if (text == "all")
        return PortList { .all = true };
    PortList list;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        // A device path may hold a dash, so an item is a range only when it is not one port.
        std::optional<StationPort> port = OnePort(item);
        std::optional<std::vector<StationPort>> ports = port ? std::vector<StationPort> { *port } : ComRange(item);
        if (!ports)
            return std::nullopt;
        for (const StationPort& each : *ports) {
            // The list already holds the ports of earlier ranges, so "5-8,6" is refused at the 6.
            if (std::find(list.ports.begin(), list.ports.end(), each) != list.ports.end())
                return std::nullopt;
            list.ports.push_back(each);
        }
    }
    // Empty text gives no items and ends here.
    if (list.ports.empty())
        return std::nullopt;
    return list;
}

} // namespace kvw
