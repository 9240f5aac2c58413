#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvw {

class WriterEngine;

// "Read Config.": asks the Writer for the chip's configuration with the chip's program command,
// byte 1 carrying the N shown. Returns the reply's first byte as decimal text, or nothing when
// there was no command to send (the loader has said why), in which case no reply is awaited, or
// when no reply came (after the warning).
std::optional<std::string> ReadConfig(WriterEngine& engine, const std::string& deviceName, int32_t selectedN);

} // namespace kvw
