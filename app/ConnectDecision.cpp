/*
 * Turns the result of a handshake and the version byte into one outcome, the message to show and
 * the version texts. A failed exchange and a version outside the accepted range end in the same
 * message; a version that is accepted but differs from kExpectedVersion still passes, with a
 * different wording.
 */
#include "app/ConnectDecision.h"

#include <cstdio>

namespace kvw {

namespace {

constexpr uint8_t kExpectedVersion = 0xE7;
constexpr uint8_t kVersionBase = 0xB0;

bool Accepts(ConnectPath path, uint8_t reply)
{
    if (path == ConnectPath::Menu)
        return reply >= 0xD1 && reply <= 0xFE;
    return reply >= 0xB1 && reply <= 0xFE && reply != 0xCC;
}

std::string WithVersion(const char* format, uint8_t reply)
{
    // The high and low four bits of the difference are the two parts: 0xE7 - 0xB0 = 0x37 gives
    // "3.7". Accepted replies all lie above the base, so the difference stays positive.
    const unsigned version = reply - kVersionBase;
    char text[64];
    std::snprintf(text, sizeof text, format, version / 16, version % 16);
    return text;
}

} // namespace

ConnectOutcome DecideConnection(ConnectPath path, const ExchangeResult& handshake, uint8_t version)
{
    Outcome outcome = Outcome::Of(handshake);
    if (outcome.passed() && !Accepts(path, version)) {
        // The refused byte is kept in the result's reply, so the outcome carries what the Writer
        // sent.
        ExchangeResult refused = ExchangeResult::Failed(Step::Handshake, Failure::WrongStatus);
        refused.reply = version;
        outcome = Outcome::Of(refused);
    }
    if (!outcome.passed())
        return { std::move(outcome), { "Connect Fail, No Respond.\n", kCaptionWriter, MessageIcon::None },
            "Writer Firmware Version unknow" };
    const char* format = version == kExpectedVersion ? "     Connect Success\nKVW7310 Firmware V%x.%x"
                                                     : "     Inconsistent Version\nKVW7310 Firmware V%x.%x";
    return { Outcome::Passed(), { WithVersion(format, version), kCaptionSystem, MessageIcon::Information },
        WithVersion("KVW7310  Firmware Version : %x.%x", version), WithVersion("%x.%x", version) };
}

} // namespace kvw
