/*
 * Opens the Writer's port and carries the short exchanges that start a conversation with it: the
 * version request and the echo of an operation code. Both purge the link first, so that bytes left
 * from an earlier exchange are not taken for the reply.
 */
#include "app/WriterEngine.h"

#include "link/WriterCodes.h"
#include "ops/CommandFile.h"
#include "platform/PortNames.h"
#include "platform/SerialPort.h"

namespace kvw {

namespace {

constexpr uint32_t kLineRate = 115200;

} // namespace

// The port links lie in the program folder, which every Connect hands over as commandFolder.
WriterEngine::WriterEngine(
    std::unique_ptr<SerialPort> port, Clock& clock, Prompts& prompts, Progress& progress, int firstByteMs)
    : link(
        std::move(port), clock,
        [this](int comPort) {
            // Reads both members when the port is looked up, not at construction, so devicePath
            // can be set at any time before Connect.
            return devicePath.empty() ? PortNames(commandFolder).DevicePath(comPort)
                                      : std::optional<std::string>(devicePath);
        },
        firstByteMs)
    , clock_(clock)
    , prompts_(prompts)
    , progress_(progress)
{
}

int WriterEngine::Connect(int port, const std::string& folder)
{
    // Must precede link.Open, whose device lookup uses this folder.
    commandFolder = folder;
    int opened = link.Open(port);
    if (opened == 1)
        link.SetBaudRate(kLineRate);
    return opened;
}

uint8_t WriterEngine::Handshake()
{
    link.Purge();
    // Preset so that the return value means silence if nothing is received.
    link.rxBuffer[0] = SerialLink::kNoAnswer;
    link.byteCount = 1;
    link.txBuffer[0] = kOpVersion;
    link.Send();
    link.byteCount = 1;
    link.ReceivePolled();
    return link.rxBuffer[0];
}

int WriterEngine::LoadCommandFile(const std::string& name, uint8_t* destination)
{
    // No separator is added, so the folder must already end with one.
    return kvw::LoadCommandFile(commandFolder + name, destination, prompts_);
}

bool WriterEngine::OpenExchange(uint8_t code)
{
    link.Purge();
    link.byteCount = 1;
    link.txBuffer[0] = code;
    link.Send();
    link.byteCount = 1;
    return link.Receive() == 1 && link.rxBuffer[0] == code;
}

} // namespace kvw
