#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/WriterCodes.h"

namespace kvw::sim {

// A stall of the Writer (or of the USB adapter in front of it) before a byte of the line.
struct LinePause {
    long at = 0; // the byte's position, counted as the faults at a position of the line count
    int ms = 0;
};

// Faults on demand. Every field's default means "behave as a good Writer". Faults set while an
// exchange runs take effect when the next exchange begins; the byte counts below start from there.
struct Faults {
    bool silent = false; // answer nothing at all
    int wrongEchoFor = -1; // operation code whose echo is replaced by a wrong byte
    int wrongStatus = -1; // operation code whose final status is 0x55 instead of 0xAA
    int wrongSumFor = -1; // operation code (verify, transfer) whose reported sum is off by one
    int refuseReadBlock = 0; // read all: answer 0x55 this many times before accepting the first block
    long closeAfterBytes = -1; // hang up the line after receiving this many bytes in all
    long dropByteAt = -1; // do not send the outgoing byte with this index (0 = first byte sent)
    long corruptByteAt = -1; // flip the bits of the outgoing byte with this index
    int wrongLoaderSums = 0; // firmware loader: this many block sums, from the next one on, are off by one

    // Faults at a position of the line: N counts the bytes of both directions in the order the
    // Writer takes and sends them (0 = the first byte of the exchange).
    long silentAfter = -1; // from byte N on, take whatever comes and answer nothing, for good
    long cutAfter = -1; // hang up instead of taking or sending byte N (unread bytes go with the line)
    long dropAt = -1; // byte N, either way, is lost
    long corruptAt = -1; // byte N, either way, has its bits flipped
    std::vector<LinePause> pauses {}; // wait before taking or sending each such byte
};

struct SimConfig {
    std::string programFolder; // where the chips' command and information files lie, ending in '/'
    std::string chipName; // chip whose command files give the packet lengths
    uint8_t versionByte = 0xE7; // reply to the version request
    bool paced = false; // send at the real 115,200 bit/s
    std::string transcriptPath; // every byte both ways, with timestamps, as hex; empty for none
    Faults faults;

    // The slow replies a real Writer may give: erase answers 0x00 before its status, the loader
    // answers its first version query with 0x55 and its erase with 0xA5 before 0xAA.
    bool busyReplies = false;
    uint8_t loaderVersion = kLoaderKind4Version; // the loader's reply to its version queries

    // A program that falls silent this long in the middle of an exchange has given up on it.
    // Longer than the two seconds of erase wait that the transfer keeps after its packet.
    int exchangeTimeoutMs = kWriterGiveUpMs;
};

// What the Writer saw of the last exchange that got past its echo.
struct ExchangeRecord {
    int code = -1; // operation code; -1 before the first exchange
    std::vector<uint8_t> packet {}; // the command packet as received
    std::vector<uint8_t> pollBytes {}; // verify, transfer: the poll bytes before the 2nd and 3rd sum byte
    std::optional<uint8_t> verdict {}; // verify, transfer: the program's verdict on the sum
};

// A simulated Writer on a pseudo-terminal, served from a thread of its own.
class WriterSim {
public:
    explicit WriterSim(SimConfig config);
    ~WriterSim();
    WriterSim(const WriterSim&) = delete;
    WriterSim& operator=(const WriterSim&) = delete;

    // Opens the pseudo-terminal and starts answering; false when no terminal could be made, or
    // after Stop.
    bool Start();
    void Stop();

    // The slave side's path (/dev/pts/N), which the program opens.
    const std::string& slavePath() const;

    // Makes path a symbolic link to the slave side (creating its folder).
    bool LinkAs(const std::string& path) const;

    void SetFaults(const Faults& faults);

    // The chip memory: erased to 0xFF at start, as large as the chip's information file says.
    std::vector<uint8_t> Memory() const;
    void SetMemory(const std::vector<uint8_t>& memory);
    bool Locked() const;

    // The configuration value that the configuration read reports; each program and transfer
    // stores the one it was sent.
    uint8_t ConfigValue() const;
    void SetConfigValue(uint8_t value);

    ExchangeRecord LastExchange() const;

    // The firmware area that the loader erases and programs: 64 KB, 0xFF at start.
    std::vector<uint8_t> Firmware() const;
    bool InLoader() const;

    // Waits until the Writer has dealt with every byte sent to it so far and is waiting for a
    // new exchange; false when that did not happen within timeoutMs.
    bool WaitIdle(int timeoutMs = 2000) const;

    // What the Writer is doing on its line, for tests that tell a line the faults silenced or
    // stalled from a slow one.
    struct LineState {
        // It can send nothing more until the program writes: it waits for bytes with none
        // queued, or its line has ended.
        bool awaitsProgram = false;
        // How long it waits so before it gives the exchange up; kNever between exchanges.
        int givesUpAfterMs = kNever;
        int stallMs = 0; // the length of a stall the faults placed that is under way
        long stall = 0; // which stall that is: each has a number of its own
        static constexpr int kNever = INT_MAX;
    };
    LineState State() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvw::sim
