#include "session/WriterEngine.h"

#include "link/WriterCodes.h"
#include "platform/Clock.h"
#include "platform/PortNames.h"
#include "platform/SerialPort.h"
#include "session/CommandFile.h"

namespace kvw {

namespace {

// A Writer that keeps talking after a cancel is heard out for at most this many quiet spans.
constexpr int kResyncQuietSpans = 8;

} // namespace

// The port links lie in the settings folder, which every Connect hands over.
WriterEngine::WriterEngine(
    std::unique_ptr<SerialPort> port, Clock& clock, Prompts& prompts, Progress& progress, int firstByteMs)
    : link_(
        std::move(port), clock,
        [this](
            int comPort) { return pinnedDevice_ ? pinnedDevice_ : PortNames(folders_.settings).DevicePath(comPort); },
        firstByteMs)
    , clock_(clock)
    , prompts_(prompts)
    , progress_(progress)
{
}

bool WriterEngine::Connect(int port, const ProgramFolders& folders)
{
    folders_ = folders;
    midExchange_ = false;
    bool opened = link_.Open(port);
    if (opened)
        link_.SetBaudRate(kLineRate);
    return opened;
}

ExchangeResult WriterEngine::Handshake(uint8_t& version)
{
    if (ExchangeResult begun = BeginExchange(); !begun.ok())
        return begun;
    uint8_t request = kOpVersion;
    // A line that is not open still takes the polled read's pauses; only a cancel ends at once.
    if (ExchangeResult sent = SendBytes(Step::Handshake, std::span(&request, 1)); sent.cancelled())
        return sent;
    uint8_t reply = kNoAnswer;
    LinkStatus status = link_.ReceivePolled(reply);
    // A version that came in is the answer, even when a cancel ends the pause after it.
    if (reply != kNoAnswer) {
        version = reply;
        return ExchangeResult::Passed();
    }
    ExchangeResult failed = ExchangeResult::FromLink(status, Step::Handshake, link_);
    failed.boundMs = static_cast<int>(kPollPauseMs + kNoAnswerPauseMs);
    return failed;
}

ExchangeResult WriterEngine::LoadCommandFile(const std::string& chipName, const std::string& suffix, size_t& sendCount)
{
    const std::string path = folders_.FolderOfChip(chipName) + chipName + suffix;
    switch (kvw::LoadCommandFile(path, packet_, prompts_, sendCount)) {
    case CommandFileStatus::Loaded:
        return ExchangeResult::Passed();
    case CommandFileStatus::CannotOpen:
        return ExchangeResult::Failed(Step::CommandPacket, Failure::PacketMissing);
    case CommandFileStatus::BadFormat:
        break;
    }
    return ExchangeResult::Failed(Step::CommandPacket, Failure::PacketMalformed);
}

ExchangeResult WriterEngine::BeginExchange()
{
    if (midExchange_) {
        uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(resyncQuietMs_) * kResyncQuietSpans;
        while (clock_.NowMs() < deadline) {
            link_.Purge();
            uint8_t ignored = 0;
            LinkStatus heard = link_.ReceiveWithin(std::span(&ignored, 1), resyncQuietMs_).status;
            if (heard == LinkStatus::Cancelled)
                return ExchangeResult::Failed(Step::OperationCode, Failure::Cancelled);
            if (heard != LinkStatus::Ok)
                break;
        }
        midExchange_ = false;
    }
    link_.Purge();
    return ExchangeResult::Passed();
}

ExchangeResult WriterEngine::OpenExchange(uint8_t code)
{
    ExchangeResult begun = BeginExchange();
    if (!begun.ok())
        return begun;
    ExchangeResult sent = SendBytes(Step::OperationCode, std::span(&code, 1));
    if (!sent.ok())
        return sent;
    uint8_t echo = 0;
    ExchangeResult received = ReceiveByte(Step::OperationCode, echo);
    if (!received.ok())
        return received;
    if (echo != code)
        return { .step = Step::OperationCode, .kind = Failure::NoEcho, .reply = echo };
    return ExchangeResult::Passed();
}

ExchangeResult WriterEngine::SendPacket(const std::string& chipName, const char* suffix)
{
    size_t count = 0;
    ExchangeResult loaded = LoadCommandFile(chipName, suffix, count);
    if (!loaded.ok())
        return loaded;
    return SendBytes(Step::CommandPacket, std::span(packet_).first(count));
}

ExchangeResult WriterEngine::SendBytes(Step step, std::span<const uint8_t> bytes, std::optional<uint32_t> address)
{
    return Noted(ExchangeResult::FromLink(link_.Send(bytes), step, link_, address));
}

ExchangeResult WriterEngine::ReceiveByte(Step step, uint8_t& byte, std::optional<uint32_t> address)
{
    return Heard(ExchangeResult::FromLink(link_.Receive(std::span(&byte, 1)).status, step, link_, address));
}

ExchangeResult WriterEngine::Pause(Step step, uint32_t milliseconds)
{
    return Noted(ExchangeResult::FromLink(link_.Pause(milliseconds), step, link_));
}

// A cancelled exchange, or one given up on a block that kept coming short, leaves the link
// cleared and the Writer inside it, to be waited for.
ExchangeResult WriterEngine::Noted(ExchangeResult result)
{
    if (result.cancelled() || result.kind == Failure::CameShort) {
        link_.Purge();
        midExchange_ = true;
    }
    if (result.kind == Failure::NoReply || result.kind == Failure::NoEcho || result.kind == Failure::LineGone)
        heard_ = false;
    return result;
}

ExchangeResult WriterEngine::Heard(ExchangeResult result)
{
    if (result.ok())
        heard_ = true;
    return Noted(result);
}

} // namespace kvw
