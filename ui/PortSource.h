#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvw::ui {

// One serial device as the system lists it: its port name ("COM3") and its description.
struct PortRecord {
    std::string portName;
    std::string description;
};

// Where the COM port menu learns which ports are present, in the system's order.
class PortSource {
public:
    virtual ~PortSource() = default;

    // Nothing when the ports cannot be listed at all; an empty list when none is present.
    virtual std::optional<std::vector<PortRecord>> ListPorts() = 0;
};

} // namespace kvw::ui
