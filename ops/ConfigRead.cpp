/*
 * Asks the Writer for one value of a chip and returns the first reply byte as decimal text, so
 * 0x1F comes back as "31". A missing echo only warns: the packet still goes out, and its reply
 * decides the result.
 */
#include "ops/ConfigRead.h"

#include <algorithm>

#include "app/WriterEngine.h"
#include "link/WriterCodes.h"
#include "platform/Prompts.h"

namespace kvw {

namespace {

void WarnCheckFailed(WriterEngine& engine)
{
    engine.prompts().Show({ "Check Command Error!", kCaptionConfigure, MessageIcon::Warning });
}

} // namespace

std::optional<std::string> ReadConfig(WriterEngine& engine, const std::string& deviceName, int32_t selectedN)
{
    SerialLink& link = engine.link;
    bool echoed = engine.OpenExchange(kOpConfigRead);
    if (!echoed)
        WarnCheckFailed(engine);

    int n = engine.LoadCommandFile(deviceName + "_Program.kcs", link.txBuffer.data());
    if (n <= 0)
        return std::nullopt;
    link.byteCount = static_cast<uint32_t>(n);
    link.txBuffer[1] = static_cast<uint8_t>(selectedN);
    // The end is exclusive: bytes 2 to 7 are cleared, whatever the packet file held there.
    std::fill(link.txBuffer.begin() + 2, link.txBuffer.begin() + 8, uint8_t { 0 });
    link.Send();
    // Without a reply rxBuffer still holds an older byte (the echo, say), which is no value.
    if (link.Receive() != 1) {
        // A missing echo has already shown this warning, so one call shows it at most once.
        if (echoed)
            WarnCheckFailed(engine);
        return std::nullopt;
    }
    return std::to_string(link.rxBuffer[0]);
}

} // namespace kvw
