#include "sim/WriterLine.h"

#include <algorithm>
#include <array>
#include <thread>

namespace kvw::sim {

namespace {

// 115,200 bit/s with a start and a stop bit around each 8-bit byte.
constexpr std::chrono::nanoseconds kByteTime { 1'000'000'000LL * 10 / 115'200 };

} // namespace

WriterLine::WriterLine(PtyLine& pty, Transcript& transcript, bool paced, int exchangeTimeoutMs)
    : pty_(pty)
    , transcript_(transcript)
    , paced_(paced)
    , exchangeTimeoutMs_(exchangeTimeoutMs)
{
}

void WriterLine::SetFaults(const Faults& faults)
{
    std::lock_guard lock(faultsMutex_);
    newFaults_ = faults;
}

void WriterLine::TakeNewFaults()
{
    std::lock_guard lock(faultsMutex_);
    if (!newFaults_)
        return;
    faults_ = *newFaults_;
    newFaults_.reset();
    ++faultsSerial_;
    received_ = 0;
    sent_ = 0;
}

bool WriterLine::Fill(int timeoutMs)
{
    std::array<uint8_t, 4096> burst;
    size_t count = 0;
    PtyLine::Event event = pty_.Read(burst, timeoutMs, count);
    if (event == PtyLine::Event::Stopped || event == PtyLine::Event::Closed)
        alive_ = false;
    if (event != PtyLine::Event::Data)
        return false;
    auto bytes = std::span(burst).first(count);
    transcript_.Record(Transcript::Direction::FromPc, bytes);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return true;
}

uint8_t WriterLine::Take()
{
    uint8_t byte = pending_.front();
    pending_.pop_front();
    if (++received_ == faults_.closeAfterBytes) {
        pty_.HangUp();
        alive_ = false;
        abandoned_ = true;
    }
    return byte;
}

std::optional<uint8_t> WriterLine::AwaitExchange(int quietMs)
{
    abandoned_ = false;
    if (pending_.empty() && !Fill(quietMs))
        return std::nullopt;
    TakeNewFaults();
    return Take();
}

std::optional<uint8_t> WriterLine::Receive()
{
    if (abandoned_ || (pending_.empty() && !Fill(exchangeTimeoutMs_))) {
        abandoned_ = true;
        return std::nullopt;
    }
    return Take();
}

std::optional<std::vector<uint8_t>> WriterLine::Receive(size_t count)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        auto byte = Receive();
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

std::vector<uint8_t> WriterLine::ApplyOutputFaults(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        long index = sent_++;
        if (index == faults_.dropByteAt)
            continue;
        out.push_back(index == faults_.corruptByteAt ? static_cast<uint8_t>(~byte) : byte);
    }
    return out;
}

void WriterLine::Send(std::span<const uint8_t> bytes)
{
    if (abandoned_)
        return;
    std::vector<uint8_t> out = ApplyOutputFaults(bytes);
    transcript_.Record(Transcript::Direction::FromWriter, out);
    if (paced_)
        WritePaced(out);
    else if (!pty_.Write(out))
        abandoned_ = true;
}

void WriterLine::Send(uint8_t byte)
{
    Send(std::span(&byte, 1));
}

// Each byte reaches the program only once its last bit is on the line; a byte that finds the
// line busy waits for the one before it.
void WriterLine::WritePaced(std::span<const uint8_t> bytes)
{
    for (uint8_t byte : bytes) {
        auto start = std::max(std::chrono::steady_clock::now(), lineFreeAt_);
        lineFreeAt_ = start + kByteTime;
        std::this_thread::sleep_until(lineFreeAt_);
        if (!pty_.Write(std::span(&byte, 1))) {
            abandoned_ = true;
            return;
        }
    }
}

} // namespace kvw::sim
