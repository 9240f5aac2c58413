#include "link/SerialLink.h"

#include <algorithm>
#include <span>

#include "link/WriterCodes.h"
#include "platform/Clock.h"

namespace kvw {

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

int SerialLink::Open(int port)
{
    Close();
    std::optional<std::string> device = resolver_(port & 0xFF);
    lastOpenStatus_ = device ? port_->Open(*device) : PortOpenStatus::NoDevice;
    open_ = lastOpenStatus_ == PortOpenStatus::Open;
    return open_ ? 1 : 0;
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

int SerialLink::Send()
{
    if (!open_)
        return 0;
    if (!port_->Write(std::span(txBuffer).first(TransferSize()))) {
        Close();
        return 0;
    }
    return 1;
}

int SerialLink::Receive()
{
    if (!open_)
        return 0;
    switch (port_->WaitForData(firstByteMs_)) {
    case PortWait::TimedOut:
        return 0;
    case PortWait::Gone:
        Close();
        return 0;
    case PortWait::Data:
        break;
    }
    return ReadIntoBuffer() ? 1 : 0;
}

int SerialLink::ReceivePolled()
{
    clock_.Sleep(kPollPauseMs);
    // A read fails here only when the device is gone, so there is nothing to try again.
    if (open_)
        ReadIntoBuffer();
    if (rxBuffer[0] == kNoAnswer) {
        clock_.Sleep(kNoAnswerPauseMs);
        return 0;
    }
    clock_.Sleep(kPollPauseMs);
    return 1;
}

void SerialLink::Close()
{
    if (open_)
        port_->Close();
    open_ = false;
}

std::optional<size_t> SerialLink::ReadIntoBuffer()
{
    std::optional<size_t> got = port_->Read(std::span(rxBuffer).first(TransferSize()));
    if (!got)
        Close();
    return got;
}

size_t SerialLink::TransferSize() const
{
    return std::min<size_t>(byteCount, kPacketLimit);
}

} // namespace kvw
