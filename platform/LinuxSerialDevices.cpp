/*
 * Lists the serial ports by walking /sys/class/tty, dropping entries without a device behind them
 * and describing the rest from sysfs attributes. The by-id links are collected once per listing
 * and then looked up by device path. Nothing is kept between calls, so each listing starts from
 * the system's current state.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/SerialDevices.h"

namespace fs = std::filesystem;

namespace kvw {

namespace {

std::string FirstLine(const fs::path& file)
{
    // A file that cannot be opened leaves the line empty, so an attribute that a device lacks
    // reads as empty text.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A legacy UART slot without a port behind it reports type 0.
bool IsPresent(const fs::path& classEntry, const std::string& name)
{
    if (!fs::exists(classEntry / "device"))
        return false;
    // Only ttyS names are judged by type; a missing type file reads as empty, which is not "0",
    // and so counts as present.
    return !name.starts_with("ttyS") || FirstLine(classEntry / "type") != "0";
}

// The USB device a tty hangs under: the nearest folder above it with a vendor id.
std::optional<fs::path> UsbDeviceOf(const fs::path& classEntry)
{
    std::error_code error;
    // The entry is a symbolic link; canonical resolves it so that parent_path climbs the real
    // device tree. The climb ends at the root, which has no relative path.
    for (fs::path folder = fs::canonical(classEntry / "device", error); !error && folder.has_relative_path();
         folder = folder.parent_path()) {
        if (fs::exists(folder / "idVendor"))
            return folder;
    }
    return std::nullopt;
}

// The /dev/serial/by-id names, by the device each one names.
std::map<std::string, std::string> ByIdNames()
{
    std::map<std::string, std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", error)) {
        // Resolving gives the /dev path that Describe looks up; a dangling link sets the error and
        // is skipped.
        fs::path device = fs::canonical(entry.path(), error);
        if (!error)
            names[device.string()] = entry.path().string();
    }
    return names;
}

SerialDevice Describe(
    const fs::path& classEntry, const std::string& name, const std::map<std::string, std::string>& byId)
{
    SerialDevice device { .path = "/dev/" + name };
    if (auto known = byId.find(device.path); known != byId.end())
        device.byIdPath = known->second;
    if (auto usb = UsbDeviceOf(classEntry)) {
        device.usbId = FirstLine(*usb / "idVendor") + ":" + FirstLine(*usb / "idProduct");
        device.serialNumber = FirstLine(*usb / "serial");
        device.description = FirstLine(*usb / "manufacturer");
        const std::string product = FirstLine(*usb / "product");
        // The space goes in only between two non-empty parts: "Acme" and "UART" give "Acme UART",
        // "Acme" alone stays "Acme".
        device.description += (device.description.empty() || product.empty() ? "" : " ") + product;
    }
    // Without a USB description the driver's name serves, taken from the last part of the link's
    // target.
    if (device.description.empty()) {
        std::error_code error;
        device.description = fs::read_symlink(classEntry / "device" / "driver", error).filename().string();
    }
    return device;
}

} // namespace

std::vector<SerialDevice> ListSerialDevices()
{
    const auto byId = ByIdNames();
    std::vector<SerialDevice> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        if (IsPresent(entry.path(), name))
            devices.push_back(Describe(entry.path(), name, byId));
    }
    // Directory order is unspecified. Paths sort as text, so ttyUSB10 comes before ttyUSB2.
    std::ranges::sort(devices, {}, &SerialDevice::path);
    return devices;
}

} // namespace kvw
