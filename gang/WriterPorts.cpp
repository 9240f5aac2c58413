/*
 * Decides which serial devices a search for Writers asks, and in what order, without sending them
 * a byte. Ports linked to a COM number are gathered first, then the listed devices no link has
 * reached; those that are not USB adapters go to leftAlone. The two groups are joined and the
 * Writer's own adapters moved to the front. Paths are compared in resolved form, so a link and its
 * target count as one device.
 */
#include "gang/WriterPorts.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/FilePath.h"
#include "platform/PortNames.h"

namespace fs = std::filesystem;

namespace kvw {

namespace {

// The USB id of the Writer's own adapter, the Prolific PL-2303.
constexpr const char* kWriterAdapterId = "067b:2303";

std::string Resolved(const std::string& path)
{
    // Following the links makes a ports/COMn link equal to the device it leads to; when that
    // fails, the path is used as given.
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(PathFromUtf8(path), error);
    return error ? path : Utf8FromPath(resolved);
}

bool IsUsbAdapter(const SerialDevice& device)
{
    const std::string name = Utf8FromPath(PathFromUtf8(device.path).filename());
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM") || !device.byIdPath.empty();
}

// The path passed in must already be resolved. The result points into devices and lasts only as
// long as that vector is unchanged.
const SerialDevice* DeviceAt(const std::vector<SerialDevice>& devices, const std::string& resolved)
{
    auto found = std::ranges::find_if(devices, [&](const SerialDevice& d) { return Resolved(d.path) == resolved; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace

WriterPorts WhereWritersCanBe(const PortNames& names, const std::vector<SerialDevice>& devices)
{
    struct Candidate {
        AskedPort asked;
        bool writerAdapter;
    };
    std::vector<Candidate> candidates;
    std::vector<std::string> reached; // the devices already asked, resolved
    // A linked port is asked whatever its kind, also an on-board UART or a device missing from the
    // list: the link counts as naming it.
    for (int port : names.LinkedPorts()) {
        const std::string device = Resolved(*names.DevicePath(port));
        const SerialDevice* listed = DeviceAt(devices, device);
        candidates.push_back(
            { { StationPort { .comNumber = port }, device }, listed != nullptr && listed->usbId == kWriterAdapterId });
        reached.push_back(device);
    }
    WriterPorts ports;
    std::vector<Candidate> adapters;
    for (const SerialDevice& device : devices) {
        // Asking one device under two names would open it twice at the same time.
        if (std::ranges::find(reached, Resolved(device.path)) != reached.end())
            continue;
        if (!IsUsbAdapter(device)) {
            ports.leftAlone.push_back(device.path);
            continue;
        }
        std::optional<int> number = names.PortOf(device.path);
        StationPort port = number ? StationPort { .comNumber = *number } : StationPort { .devicePath = device.path };
        adapters.push_back({ { port, device.path }, device.usbId == kWriterAdapterId });
    }
    // In COM number order, as the system numbers them; adapters past the numbers last.
    std::ranges::stable_sort(adapters, {}, [](const Candidate& c) {
        // Number 0 would sort first, so a port known by path alone gets a key above the highest
        // COM number.
        return c.asked.port.comNumber == 0 ? PortNames::kHighestPort + 1 : c.asked.port.comNumber;
    });
    candidates.insert(candidates.end(), adapters.begin(), adapters.end());
    // Stable, so both groups keep their order: COM1 on another adapter, COM2 and COM5 on Writer
    // adapters become COM2, COM5, COM1.
    std::ranges::stable_partition(candidates, &Candidate::writerAdapter);
    for (const Candidate& candidate : candidates)
        ports.asked.push_back(candidate.asked);
    return ports;
}

std::string WriterPorts::Description() const
{
    std::string text = "looked for Writers on ";
    if (asked.empty())
        text += "no port";
    for (size_t i = 0; i < asked.size(); ++i) {
        const AskedPort& port = asked[i];
        text += (i == 0 ? "" : ", ") + port.port.Label();
        // A port named by its path already shows the device in its label.
        if (port.port.devicePath.empty())
            text += " (" + port.device + ")";
    }
    if (!leftAlone.empty()) {
        text += "; left alone unless named:";
        for (const std::string& device : leftAlone)
            text += " " + device;
    }
    return text;
}

} // namespace kvw
