/*
 * Lists the serial ports under COM numbers in two passes: the links in the settings folder, then
 * the devices Qt reports, numbered by PortNames. The set of numbers listed so far ties the passes
 * together, so a number taken by a link is not listed again.
 */
#include "ui/SerialPortSource.h"

#include <QFile>
#include <QSerialPortInfo>
#include <filesystem>
#include <map>
#include <set>

#include "platform/PortNames.h"
#include "ui/AnsiText.h"

namespace fs = std::filesystem;

namespace kvw::ui {
namespace {

std::string PortName(int number)
{
    return "COM" + std::to_string(number);
}

// Descriptions of the devices Qt knows, by their real path.
std::map<std::string, std::string> DescriptionsByDevice(const QList<QSerialPortInfo>& infos)
{
    std::map<std::string, std::string> descriptions;
    for (const QSerialPortInfo& info : infos) {
        std::error_code error;
        // Resolving to the real path lets a link's target be found in this map; a device that
        // cannot be resolved is left out.
        fs::path device = fs::canonical(QFile::encodeName(info.systemLocation()).toStdString(), error);
        if (!error)
            descriptions[device.string()] = ToAnsi(info.description());
    }
    return descriptions;
}

// The COM numbers that a live link in ports/ gives, with the device each one opens.
std::map<int, std::string> LinkedPorts(const std::string& settingsFolder)
{
    std::map<int, std::string> linked;
    for (int port = 1; port <= PortNames::kHighestPort; ++port) {
        // The folder's text must end in a separator, as it is joined without one.
        fs::path link = settingsFolder + "ports/" + PortName(port);
        std::error_code error;
        if (!fs::is_symlink(link, error))
            continue;
        // Fails for a link whose target is gone, so that number stays out.
        fs::path device = fs::canonical(link, error);
        if (!error)
            linked[port] = device.string();
    }
    return linked;
}

} // namespace

std::optional<std::vector<PortRecord>> SerialPortSource::ListPorts()
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    auto descriptions = DescriptionsByDevice(infos);
    std::vector<PortRecord> records;
    std::set<int> listed;
    for (const auto& [port, device] : LinkedPorts(settingsFolder_)) {
        auto known = descriptions.find(device);
        // A linked device that Qt does not know is described by its path.
        records.push_back({ PortName(port), known != descriptions.end() ? known->second : device });
        listed.insert(port);
    }
    PortNames names(settingsFolder_);
    for (const QSerialPortInfo& info : infos) {
        auto port = names.PortOf(QFile::encodeName(info.systemLocation()).toStdString());
        if (port && listed.insert(*port).second)
            records.push_back({ PortName(*port), ToAnsi(info.description()) });
    }
    return records;
}

} // namespace kvw::ui
