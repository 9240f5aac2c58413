#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "link/SerialLink.h"

namespace kvw {

// Where in an exchange with the Writer something went wrong.
enum class Step {
    None,
    Handshake, // the version request
    OperationCode, // the operation code and its echo
    CommandPacket, // the chip's command file and its packet
    Block, // a block of data, at address
    Status, // the Writer's final status byte
    Sum, // the Writer's sum
    Verdict, // the program's verdict on the sum
    Store, // the buffer image taking what was read
    EnterLoader, // the request to start the firmware loader
    LoaderVersion, // the loader's version query
    LoaderErase, // the loader erasing the firmware area
    BlockHeader, // the header of a firmware block, at address
    BlockRepeat, // the request to take a firmware block again, at address
    LeaveLoader, // the request to leave the loader
};

// What went wrong.
enum class Failure {
    None,
    NoEcho, // the Writer did not echo the operation code
    NoReply, // nothing came within the bound
    CameShort, // a block kept arriving with fewer bytes than it has
    LineGone, // the port is not open, or its device vanished
    PacketMissing, // the command file cannot be read
    PacketMalformed, // the command file's values do not add up
    WrongStatus, // the Writer answered, but not with what means passed
    SumsDiffer, // the Writer's sum is not the program's
    BufferUnavailable, // the buffer image cannot hold what was read
    Cancelled, // the user asked to stop
};

// The outcome of one exchange with the Writer, or of a whole transaction: the first step that
// failed and how. The user's words for it come from Reason.
struct [[nodiscard]] ExchangeResult {
    Step step = Step::None;
    Failure kind = Failure::None;
    std::optional<uint32_t> address; // the block or address, where one applies
    std::optional<uint8_t> reply; // the byte the Writer sent instead, where it sent one
    int boundMs = 0; // how long a NoReply waited
    size_t received = 0; // how many bytes of a block that CameShort arrived, the last time

    bool ok() const { return kind == Failure::None; }
    bool cancelled() const { return kind == Failure::Cancelled; }

    static ExchangeResult Passed() { return {}; }
    static ExchangeResult Failed(Step step, Failure kind, std::optional<uint32_t> address = std::nullopt)
    {
        return { .step = step, .kind = kind, .address = address };
    }

    // Ok stays a pass; every other status fails the step.
    static ExchangeResult FromLink(
        LinkStatus status, Step step, const SerialLink& link, std::optional<uint32_t> address = std::nullopt);
};

// An address or byte as the reasons write it: "0x1200".
std::string Hex(uint32_t value);

// One short line for the user: "no answer from the Writer after block 0x1200 within 10 s".
// Empty for a pass.
std::string Reason(const ExchangeResult& result);

// The reason of an exchange that a stop ended.
inline constexpr const char* kCancelledReason = "cancelled";

} // namespace kvw
