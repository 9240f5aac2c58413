#pragma once

#include <string>

#include "ui/PortSource.h"

namespace kvw::ui {

// The serial ports of this machine under their COM numbers: the links in the settings folder's
// ports/ first, by number, then the devices that Qt finds, in its order. A device that no COM
// number opens is left out.
class SerialPortSource final : public PortSource {
public:
    explicit SerialPortSource(std::string settingsFolder)
        : settingsFolder_(std::move(settingsFolder))
    {
    }

    std::optional<std::vector<PortRecord>> ListPorts() override;

private:
    std::string settingsFolder_;
};

} // namespace kvw::ui
