#pragma once

#include <cstdint>
#include <string>

#include "session/ExchangeResult.h"

namespace kvw {

class WriterEngine;

// "Read Config.": asks the Writer for the chip's configuration with the chip's program command,
// byte 1 carrying the N shown. On a pass, value holds the reply's first byte. No reply is awaited
// when there is no command to send (the loader has said why); a missing reply is warned of.
[[nodiscard]] ExchangeResult ReadConfig(
    WriterEngine& engine, const std::string& deviceName, int32_t selectedN, uint8_t& value);

} // namespace kvw
