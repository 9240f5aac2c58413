#include "gang/WriterProbe.h"

#include <filesystem>
#include <future>
#include <memory>

#include "app/ConnectDecision.h"
#include "platform/PortNames.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/SystemSerialPort.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

class SilentPrompts final : public Prompts {
public:
    void Show(const Message&) override { }
    bool Confirm(const Message&) override { return false; }
};

bool AnswersAsWriter(const ProgramFolders& folders, int port, Clock& clock)
{
    SilentPrompts prompts;
    NullProgress progress;
    WriterEngine engine(MakeSystemSerialPort(clock), clock, prompts, progress);
    if (!engine.Connect(port, folders))
        return false;
    uint8_t version = 0;
    ExchangeResult handshake = engine.Handshake(version);
    return DecideConnection(ConnectPath::Startup, handshake, version).accepted();
}

} // namespace

std::vector<StationPort> ProbeWriters(const ProgramFolders& folders, Clock& clock)
{
    PortNames names(folders.settings);
    std::vector<std::pair<int, std::future<bool>>> asked;
    for (int port = 1; port <= PortNames::kHighestPort; ++port) {
        std::optional<std::string> device = names.DevicePath(port);
        std::error_code error;
        if (device && std::filesystem::exists(*device, error))
            asked.emplace_back(port, std::async(std::launch::async, [&folders, port, &clock] {
                return AnswersAsWriter(folders, port, clock);
            }));
    }
    std::vector<StationPort> found;
    for (auto& [port, answer] : asked) {
        if (answer.get())
            found.push_back(StationPort { .comNumber = port });
    }
    return found;
}

} // namespace kvw
