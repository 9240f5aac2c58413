#include "session/ExchangeResult.h"

#include <cstdio>

#include "link/WriterCodes.h"

namespace kvw {

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

namespace {

std::string AtBlock(const char* words, const ExchangeResult& result)
{
    return words + Hex(result.address.value_or(0));
}

// Where the step lies, as the end of a sentence: "after block 0x1200".
std::string Place(const ExchangeResult& result)
{
    switch (result.step) {
    case Step::None:
        return "";
    case Step::Handshake:
        return "to the version request";
    case Step::OperationCode:
        return "to the operation code";
    case Step::CommandPacket:
        return "after the command packet";
    case Step::Block:
        return AtBlock("after block ", result);
    case Step::Status:
        return "for the final status";
    case Step::Sum:
        return "for the sum";
    case Step::Verdict:
        return "";
    case Step::Store:
        return "while storing the read data";
    case Step::EnterLoader:
        return "to the loader request";
    case Step::LoaderVersion:
        return "to the loader's version query";
    case Step::LoaderErase:
        return "to the loader's erase";
    case Step::BlockHeader:
        return AtBlock("to the header of block ", result);
    case Step::BlockRepeat:
        return AtBlock("to the repeat of block ", result);
    case Step::LeaveLoader:
        return "to the request to leave the loader";
    }
    return "";
}

std::string Seconds(int milliseconds)
{
    if (milliseconds % 1000 == 0)
        return std::to_string(milliseconds / 1000) + " s";
    return std::to_string(milliseconds) + " ms";
}

std::string Joined(std::string words, const std::string& place)
{
    return place.empty() ? words : words + " " + place;
}

} // namespace

ExchangeResult ExchangeResult::FromLink(
    LinkStatus status, Step step, const SerialLink& link, std::optional<uint32_t> address)
{
    switch (status) {
    case LinkStatus::Ok:
        return Passed();
    case LinkStatus::Short:
        return Failed(step, Failure::CameShort, address);
    case LinkStatus::TimedOut:
        return { .step = step, .kind = Failure::NoReply, .address = address, .boundMs = link.firstByteMs() };
    case LinkStatus::Gone:
        return Failed(step, Failure::LineGone, address);
    case LinkStatus::Cancelled:
        return Failed(step, Failure::Cancelled, address);
    }
    return Passed();
}

std::string Reason(const ExchangeResult& result)
{
    const std::string place = Place(result);
    switch (result.kind) {
    case Failure::None:
        return "";
    case Failure::NoEcho:
        return "the Writer did not echo the operation code";
    case Failure::NoReply:
        return Joined("no answer from the Writer", place) + " within " + Seconds(result.boundMs);
    case Failure::CameShort:
        return AtBlock("block ", result) + " arrived short " + std::to_string(kShortBlockReadings) + " times ("
            + std::to_string(result.received) + " of " + std::to_string(kBlockSize) + " bytes)";
    case Failure::LineGone:
        return result.address ? AtBlock("the port is not open or its device has gone at block ", result)
                              : "the port is not open or its device has gone";
    case Failure::PacketMissing:
        return "the chip's command file cannot be read";
    case Failure::PacketMalformed:
        return "the chip's command file is malformed";
    case Failure::WrongStatus:
        return Joined("the Writer answered " + Hex(result.reply.value_or(0)), place);
    case Failure::SumsDiffer:
        return Joined("the Writer's sum differs from the program's", place);
    case Failure::BufferUnavailable:
        return "the buffer image is not available";
    case Failure::Cancelled:
        return kCancelledReason;
    }
    return "";
}

} // namespace kvw
