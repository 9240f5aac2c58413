#include "session/ConfigRead.h"

#include <algorithm>

#include "link/WriterCodes.h"
#include "platform/Prompts.h"
#include "session/WriterEngine.h"

namespace kvw {

std::optional<std::string> ReadConfig(WriterEngine& engine, const std::string& deviceName, int32_t selectedN)
{
    SerialLink& link = engine.link;
    if (!engine.OpenExchange(kOpConfigRead))
        engine.prompts().Show({ "Check Command Error!", kCaptionConfigure, MessageIcon::Warning });

    int n = engine.LoadCommandFile(deviceName + "_Program.kcs", link.txBuffer.data());
    if (n <= 0)
        return std::nullopt;
    link.byteCount = static_cast<uint32_t>(n);
    link.txBuffer[1] = static_cast<uint8_t>(selectedN);
    std::fill(link.txBuffer.begin() + 2, link.txBuffer.begin() + 8, uint8_t { 0 });
    link.Send();
    link.Receive();
    return std::to_string(link.rxBuffer[0]);
}

} // namespace kvw
