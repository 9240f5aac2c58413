#include "session/ConfigRead.h"

#include <algorithm>

#include "link/WriterCodes.h"
#include "platform/Prompts.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

void WarnCheckFailed(WriterEngine& engine)
{
    engine.prompts().Show({ "Check Command Error!", kCaptionConfigure, MessageIcon::Warning });
}

} // namespace

ExchangeResult ReadConfig(WriterEngine& engine, const std::string& deviceName, int32_t selectedN, uint8_t& value)
{
    ExchangeResult opened = engine.OpenExchange(kOpConfigRead);
    if (!opened.ok())
        WarnCheckFailed(engine);

    size_t count = 0;
    if (ExchangeResult loaded = engine.LoadCommandFile(deviceName, "_Program.kcs", count); !loaded.ok())
        return loaded;
    std::span<uint8_t> packet = engine.packet();
    packet[1] = static_cast<uint8_t>(selectedN);
    std::fill(packet.begin() + 2, packet.begin() + 8, uint8_t { 0 });
    uint8_t reply = kNoAnswer;
    ExchangeResult answered = engine.SendBytes(Step::CommandPacket, packet.first(count));
    if (answered.ok())
        answered = engine.ReceiveByte(Step::Status, reply);
    // Without a reply there is no value to show: the echo's byte is not one.
    if (!answered.ok()) {
        if (opened.ok() && !answered.cancelled())
            WarnCheckFailed(engine);
        return answered;
    }
    value = reply;
    return ExchangeResult::Passed();
}

} // namespace kvw
