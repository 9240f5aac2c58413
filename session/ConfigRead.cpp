#include "session/ConfigRead.h"

#include <algorithm>

#include "link/WriterCodes.h"
#include "platform/Prompts.h"
#include "session/WriterEngine.h"

namespace kvw {

std::optional<std::string> ReadConfig(WriterEngine& engine, const std::string& deviceName, int32_t selectedN)
{
    ExchangeResult opened = engine.OpenExchange(kOpConfigRead);
    if (!opened.ok())
        engine.prompts().Show({ "Check Command Error!", kCaptionConfigure, MessageIcon::Warning });

    size_t count = 0;
    if (!engine.LoadCommandFile(deviceName + "_Program.kcs", count).ok())
        return std::nullopt;
    std::span<uint8_t> packet = engine.packet();
    packet[1] = static_cast<uint8_t>(selectedN);
    std::fill(packet.begin() + 2, packet.begin() + 8, uint8_t { 0 });
    // Without a reply the byte shown is the one the echo brought, as the exchange goes on anyway.
    uint8_t reply = opened.reply.value_or(opened.ok() ? kOpConfigRead : kNoAnswer);
    if (engine.SendBytes(Step::CommandPacket, packet.first(count)).ok())
        (void)engine.ReceiveByte(Step::Status, reply);
    return std::to_string(reply);
}

} // namespace kvw
