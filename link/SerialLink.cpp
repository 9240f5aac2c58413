/*
 * Carries timed exchanges over one serial port and turns what the port reports into a LinkStatus.
 * The methods share open_: Open sets it, and a failed write, read or wait goes through Close,
 * which clears it, so later exchanges fail without touching the port. A receive first waits for
 * data in AwaitFirstByte and then reads once; ReceivePolled skips that wait and relies on pauses.
 */
#include "link/SerialLink.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/PortNames.h"

namespace kvw {

namespace {

// A span of 600 bytes comes back as its first 550; a shorter one is unchanged.
template <typename Byte> std::span<Byte> Limited(std::span<Byte> bytes)
{
    return bytes.first(std::min(bytes.size(), kPacketLimit));
}

} // namespace

SerialLink::SerialLink(std::unique_ptr<SerialPort> port, Clock& clock, PortResolver resolver, int firstByteMs)
    : port_(std::move(port))
    , clock_(clock)
    , resolver_(std::move(resolver))
    , firstByteMs_(firstByteMs)
{
}

SerialLink::~SerialLink()
{
    Close();
}

bool SerialLink::Open(int port)
{
    // A port left open by an earlier Open is closed first, whether or not the new number names a
    // device.
    Close();
    std::optional<std::string> device = resolver_(port);
    if (device)
        lastOpenStatus_ = port_->Open(*device);
    else
        lastOpenStatus_ = PortNames::IsComNumber(port) ? PortOpenStatus::NoDevice : PortOpenStatus::NotAComNumber;
    open_ = lastOpenStatus_ == PortOpenStatus::Open;
    return open_;
}

void SerialLink::SetBaudRate(uint32_t rate)
{
    if (open_)
        port_->SetBitRate(rate);
}

void SerialLink::Purge()
{
    if (open_)
        port_->Purge();
}

void SerialLink::Close()
{
    // After a stop nobody waits for what is still queued for the line.
    if (open_ && StopRequested())
        port_->DiscardOutput();
    if (open_)
        port_->Close();
    open_ = false;
}

LinkStatus SerialLink::Send(std::span<const uint8_t> bytes)
{
    if (StopRequested())
        return LinkStatus::Cancelled;
    if (!open_)
        return LinkStatus::Gone;
    if (!port_->Write(Limited(bytes))) {
        Close();
        return LinkStatus::Gone;
    }
    return LinkStatus::Ok;
}

Received SerialLink::ReceiveWithin(std::span<uint8_t> into, int boundMs)
{
    LinkStatus waited = AwaitFirstByte(boundMs);
    if (waited != LinkStatus::Ok)
        return { waited };
    std::span<uint8_t> asked = Limited(into);
    std::optional<size_t> got = Read(asked);
    if (!got)
        return { LinkStatus::Gone };
    if (*got == asked.size())
        return { LinkStatus::Ok, *got };
    return { *got == 0 ? LinkStatus::TimedOut : LinkStatus::Short, *got };
}

LinkStatus SerialLink::ReceivePolled(uint8_t& byte)
{
    clock_.Sleep(kPollPauseMs);
    // Starts as kNoAnswer, so a closed link, an empty read and a Writer that sent 0xFF all take
    // the branch below.
    uint8_t got = kNoAnswer;
    // A read fails here only when the device is gone, so there is nothing to try again.
    if (open_)
        Read(std::span(&got, 1));
    if (got == kNoAnswer) {
        clock_.Sleep(kNoAnswerPauseMs);
        return StopRequested() ? LinkStatus::Cancelled : open_ ? LinkStatus::TimedOut : LinkStatus::Gone;
    }
    // The byte is handed over even when the pause then reports Cancelled; on the silent path the
    // caller's value stays as it was.
    byte = got;
    return Pause(kPollPauseMs);
}

LinkStatus SerialLink::Pause(uint32_t milliseconds)
{
    if (StopRequested())
        return LinkStatus::Cancelled;
    return clock_.SleepUnlessStopped(milliseconds, stop_) ? LinkStatus::Ok : LinkStatus::Cancelled;
}

// The bound is waited out in short slices, so that a stop is seen while the Writer is silent.
LinkStatus SerialLink::AwaitFirstByte(int boundMs)
{
    uint64_t start = clock_.NowMs();
    for (;;) {
        if (StopRequested())
            return LinkStatus::Cancelled;
        if (!open_)
            return LinkStatus::Gone;
        // With a bound of 50 the waits are 20, 20 and 10 if each lasts its full slice. A bound of
        // 0 still asks the port once, so data already there is found.
        int left = std::max(boundMs - static_cast<int>(clock_.NowMs() - start), 0);
        switch (port_->WaitForData(std::min(left, kCancelCheckMs))) {
        case PortWait::Data:
            return LinkStatus::Ok;
        case PortWait::Gone:
            Close();
            return LinkStatus::Gone;
        case PortWait::TimedOut:
            // This slice covered all that was left, so the bound is used up.
            if (left <= kCancelCheckMs)
                return LinkStatus::TimedOut;
            break;
        }
    }
}

std::optional<size_t> SerialLink::Read(std::span<uint8_t> into)
{
    std::optional<size_t> got = port_->Read(into);
    if (!got)
        Close();
    return got;
}

} // namespace kvw
