#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "link/Transcript.h"
#include "sim/PtyLine.h"
#include "sim/WriterSim.h"

namespace kvw::sim {

// The Writer's side of the conversation: bytes from the program one at a time, bytes to it with
// the line faults applied (drop, corrupt, hang up, pause, pacing), everything noted in the
// transcript.
//
// An exchange is abandoned when the program hangs up or falls silent for the exchange time-out:
// from then on Receive gives nothing and Send sends nothing until the next exchange begins, so
// the Writer is ready for a fresh operation code instead of taking it for the rest of a packet.
class WriterLine {
public:
    WriterLine(PtyLine& pty, Transcript& transcript, bool paced, int exchangeTimeoutMs);

    // May be called from any thread; takes effect when the next exchange begins, and the byte
    // counts of the faults start again from there.
    void SetFaults(const Faults& faults);

    // The faults of the current exchange.
    const Faults& faults() const { return faults_; }

    // Changes whenever new faults take effect, for faults that count over several exchanges.
    long faultsSerial() const { return faultsSerial_; }

    // The first byte of the next exchange; nothing when quietMs passed without one, or the
    // program has the port closed, or the line has ended.
    std::optional<uint8_t> AwaitExchange(int quietMs);

    std::optional<uint8_t> Receive();
    std::optional<std::vector<uint8_t>> Receive(size_t count);

    void Send(std::span<const uint8_t> bytes);
    void Send(uint8_t byte);

    // False once the line has hung up for good or the simulator is stopping.
    bool alive() const { return alive_; }

    // How long the wait for the program's bytes now begun, or last begun, lasts before the
    // exchange is given up; INT_MAX between exchanges. May be read from any thread.
    int givesUpAfterMs() const { return givesUpAfterMs_; }

private:
    // Reads one burst from the terminal into pending_; false when none came.
    bool Fill(int timeoutMs);
    // The next pending byte as the Writer gets it; nothing when it is lost or the Writer has
    // gone silent.
    std::optional<uint8_t> Take();

    // What the faults at a position of the line do to its byte.
    enum class Fate { Passes, Corrupted, Lost, Silenced, Cut };
    Fate NextPosition();
    // Waits out a pause the faults place before the byte at the next position.
    void PauseBeforeNextPosition();
    // How many bytes from the next position on go before the next pause; SIZE_MAX for no pause.
    size_t BytesBeforeNextPause() const;
    void SendUnpaused(std::span<const uint8_t> bytes);
    void HangUp();
    void TakeNewFaults();
    std::vector<uint8_t> ApplyOutputFaults(std::span<const uint8_t> bytes, bool& cut);
    void WritePaced(std::span<const uint8_t> bytes);
    void AwaitWireTime(size_t count);

    PtyLine& pty_;
    Transcript& transcript_;
    const bool paced_;
    const int exchangeTimeoutMs_;

    std::mutex faultsMutex_;
    std::optional<Faults> newFaults_;
    Faults faults_;
    long faultsSerial_ = 0;

    std::deque<uint8_t> pending_;
    long received_ = 0; // since the faults were set
    long sent_ = 0; // since the faults were set, dropped bytes included
    long position_ = 0; // bytes taken and sent since the faults were set
    bool silenced_ = false;
    bool abandoned_ = false;
    bool alive_ = true;
    std::atomic<int> givesUpAfterMs_ = INT_MAX;
    std::chrono::steady_clock::time_point lineFreeAt_ {};
    std::chrono::steady_clock::time_point inputFreeAt_ {};
};

} // namespace kvw::sim
