#include "app/WriterEngine.h"

#include "link/WriterCodes.h"
#include "ops/CommandFile.h"
#include "platform/PortNames.h"
#include "platform/SerialPort.h"

namespace kvw {

namespace {

constexpr uint32_t kLineRate = 115200;

} // namespace

// The port links lie in the settings folder, which every Connect hands over.
WriterEngine::WriterEngine(
    std::unique_ptr<SerialPort> port, Clock& clock, Prompts& prompts, Progress& progress, int firstByteMs)
    : link(
        std::move(port), clock,
        [this](int comPort) { return pinnedDevice ? pinnedDevice : PortNames(folders.settings).DevicePath(comPort); },
        firstByteMs)
    , clock_(clock)
    , prompts_(prompts)
    , progress_(progress)
{
}

int WriterEngine::Connect(int port, const ProgramFolders& programFolders)
{
    folders = programFolders;
    int opened = link.Open(port);
    if (opened == 1)
        link.SetBaudRate(kLineRate);
    return opened;
}

uint8_t WriterEngine::Handshake()
{
    link.Purge();
    link.rxBuffer[0] = SerialLink::kNoAnswer;
    link.byteCount = 1;
    link.txBuffer[0] = kOpVersion;
    link.Send();
    link.byteCount = 1;
    link.ReceivePolled();
    return link.rxBuffer[0];
}

int WriterEngine::LoadCommandFile(const std::string& chipName, const std::string& suffix, uint8_t* destination)
{
    return kvw::LoadCommandFile(folders.FolderOfChip(chipName) + chipName + suffix, destination, prompts_);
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
