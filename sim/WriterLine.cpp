#include "sim/WriterLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>

namespace kvw::sim {

namespace {

// 115,200 bit/s with a start and a stop bit around each 8-bit byte.
constexpr std::chrono::nanoseconds kByteTime { 1'000'000'000LL * 10 / 115'200 };

// Paced output leaves in chunks of about a millisecond of line time.
constexpr size_t kPacedChunk = 12;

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
    position_ = 0;
    silenced_ = false;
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
    if (paced_)
        AwaitWireTime(count);
    transcript_.Record(Transcript::Direction::FromPc, bytes);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return true;
}

void WriterLine::HangUp()
{
    pty_.HangUp();
    alive_ = false;
    abandoned_ = true;
}

WriterLine::Fate WriterLine::NextPosition()
{
    long position = position_++;
    if (silenced_ || position == faults_.silentAfter) {
        silenced_ = true;
        abandoned_ = true;
        return Fate::Silenced;
    }
    if (position == faults_.cutAfter)
        return Fate::Cut;
    if (position == faults_.dropAt)
        return Fate::Lost;
    return position == faults_.corruptAt ? Fate::Corrupted : Fate::Passes;
}

void WriterLine::PauseBeforeNextPosition()
{
    for (const LinePause& pause : faults_.pauses)
        if (pause.at == position_ && !silenced_)
            pty_.Pause(pause.ms);
}

size_t WriterLine::BytesBeforeNextPause() const
{
    size_t bytes = SIZE_MAX;
    for (const LinePause& pause : faults_.pauses)
        if (pause.at > position_)
            bytes = std::min(bytes, static_cast<size_t>(pause.at - position_));
    return bytes;
}

std::optional<uint8_t> WriterLine::Take()
{
    PauseBeforeNextPosition();
    uint8_t byte = pending_.front();
    pending_.pop_front();
    Fate fate = NextPosition();
    if (fate == Fate::Cut)
        HangUp();
    if (++received_ == faults_.closeAfterBytes)
        HangUp();
    switch (fate) {
    case Fate::Passes:
        return byte;
    case Fate::Corrupted:
        return static_cast<uint8_t>(~byte);
    case Fate::Lost:
    case Fate::Silenced:
    case Fate::Cut:
        break;
    }
    return std::nullopt;
}

std::optional<uint8_t> WriterLine::AwaitExchange(int quietMs)
{
    abandoned_ = false;
    givesUpAfterMs_ = INT_MAX;
    if (pending_.empty() && !Fill(quietMs))
        return std::nullopt;
    TakeNewFaults();
    // A lost first byte leaves the next one to open the exchange.
    while (!pending_.empty() && alive_) {
        if (auto code = Take())
            return code;
        if (silenced_)
            pending_.clear();
    }
    return std::nullopt;
}

std::optional<uint8_t> WriterLine::Receive()
{
    givesUpAfterMs_ = exchangeTimeoutMs_;
    while (!abandoned_ && (!pending_.empty() || Fill(exchangeTimeoutMs_))) {
        if (auto byte = Take())
            return byte;
    }
    abandoned_ = true;
    return std::nullopt;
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

std::vector<uint8_t> WriterLine::ApplyOutputFaults(std::span<const uint8_t> bytes, bool& cut)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        long index = sent_++;
        Fate fate = NextPosition();
        cut = fate == Fate::Cut;
        if (cut || fate == Fate::Silenced)
            break;
        if (fate == Fate::Lost || index == faults_.dropByteAt)
            continue;
        bool corrupt = fate == Fate::Corrupted || index == faults_.corruptByteAt;
        out.push_back(corrupt ? static_cast<uint8_t>(~byte) : byte);
    }
    return out;
}

// A pause splits a burst: the bytes before it are on their way while the Writer waits.
void WriterLine::Send(std::span<const uint8_t> bytes)
{
    while (!bytes.empty() && !abandoned_) {
        PauseBeforeNextPosition();
        size_t run = std::min(bytes.size(), BytesBeforeNextPause());
        SendUnpaused(bytes.first(run));
        bytes = bytes.subspan(run);
    }
}

// The bytes before a cut are written; the terminal may drop those the program has not read
// yet when the line hangs up after them, as a real line loses what is on its way.
void WriterLine::SendUnpaused(std::span<const uint8_t> bytes)
{
    bool cut = false;
    std::vector<uint8_t> out = ApplyOutputFaults(bytes, cut);
    transcript_.Record(Transcript::Direction::FromWriter, out);
    if (paced_)
        WritePaced(out);
    else if (!pty_.Write(out))
        abandoned_ = true;
    if (cut)
        HangUp();
}

void WriterLine::Send(uint8_t byte)
{
    Send(std::span(&byte, 1));
}

// Each byte reaches the program only once its last bit is on the line. The bytes of a burst
// follow each other one byte time apart however late the thread wakes, and the bytes that are
// due go out together, as a USB adapter hands them over.
void WriterLine::WritePaced(std::span<const uint8_t> bytes)
{
    using std::chrono::steady_clock;
    auto due = std::max(steady_clock::now(), lineFreeAt_);
    size_t sent = 0;
    while (sent < bytes.size()) {
        size_t chunk = std::min(kPacedChunk, bytes.size() - sent);
        due += kByteTime * static_cast<long>(chunk);
        std::this_thread::sleep_until(due);
        if (!pty_.Write(bytes.subspan(sent, chunk))) {
            abandoned_ = true;
            return;
        }
        sent += chunk;
    }
    lineFreeAt_ = due;
}

// Bytes from the program are taken no sooner than the line could have carried them.
void WriterLine::AwaitWireTime(size_t count)
{
    using std::chrono::steady_clock;
    inputFreeAt_ = std::max(steady_clock::now(), inputFreeAt_) + kByteTime * static_cast<long>(count);
    std::this_thread::sleep_until(inputFreeAt_);
}

} // namespace kvw::sim
