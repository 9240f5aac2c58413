/*
 * Finds the Writers by opening every candidate port and trying the handshake, each port on a
 * thread of its own with its own engine. ProbeWriters starts all the threads, then gathers the
 * answers in asking order, whichever comes first.
 */
#include "gang/WriterProbe.h"

#include <future>
#include <memory>

#include "app/ConnectDecision.h"
#include "platform/PortNames.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/SerialDevices.h"
#include "platform/SystemSerialPort.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

class SilentPrompts final : public Prompts {
public:
    void Show(const Message&) override { }
    bool Confirm(const Message&) override { return false; }
};

bool AnswersAsWriter(const ProgramFolders& folders, const StationPort& port, Clock& clock)
{
    SilentPrompts prompts;
    NullProgress progress;
    WriterEngine engine(MakeSystemSerialPort(clock), clock, prompts, progress);
    if (!port.devicePath.empty())
        engine.PinDevice(port.devicePath);
    // A port that cannot be opened counts as one without a Writer, not as an error.
    if (!engine.Connect(port.comNumber, folders))
        return false;
    uint8_t version = 0;
    ExchangeResult handshake = engine.Handshake(version);
    return DecideConnection(ConnectPath::Startup, handshake, version).accepted();
}

} // namespace

WriterSearch ProbeWriters(const ProgramFolders& folders, Clock& clock)
{
    WriterSearch search { .looked = WhereWritersCanBe(PortNames(folders.settings), ListSerialDevices()) };
    std::vector<std::future<bool>> answers;
    for (const AskedPort& asked : search.looked.asked) {
        // The async policy is required: the default one may put the call off until get, asking the
        // ports one by one. The references hold because every future is waited for before this
        // function returns.
        answers.push_back(std::async(std::launch::async,
            [&folders, port = asked.port, &clock] { return AnswersAsWriter(folders, port, clock); }));
    }
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].get())
            search.found.push_back(search.looked.asked[i].port);
    }
    return search;
}

} // namespace kvw
