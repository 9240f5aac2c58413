#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvw::sim {

// Faults on demand. Every field's default means "behave as a good Writer".
struct Faults {
    bool silent = false;           // answer nothing at all
    int wrongEchoFor = -1;         // operation code whose echo is replaced by a wrong byte
    int wrongStatus = -1;          // operation code whose final status is 0x55 instead of 0xAA
    int wrongSumFor = -1;          // operation code (verify, transfer) whose reported sum is off by one
    int refuseReadBlock = 0;       // read all: answer 0x55 this many times before accepting a block
    long closeAfterBytes = -1;     // hang up the line after receiving this many bytes in all
    long dropByteAt = -1;          // do not send the outgoing byte with this index (0 = first byte sent)
    long corruptByteAt = -1;       // flip the bits of the outgoing byte with this index
};

struct SimConfig {
    std::string programFolder;     // where the chips' command and information files lie, ending in '/'
    std::string chipName;          // chip whose command files give the packet lengths
    uint8_t versionByte = 0xE7;    // reply to the version request
    bool paced = false;            // send at the real 115,200 bit/s
    std::string transcriptPath;    // every byte both ways, with timestamps, as hex; empty for none
    Faults faults;
};

// A simulated Writer on a pseudo-terminal, served from a thread of its own.
// (Simulator issue: fill in the private state; keep this public surface.)
class WriterSim {
public:
    explicit WriterSim(SimConfig config);
    ~WriterSim();
    WriterSim(const WriterSim&) = delete;
    WriterSim& operator=(const WriterSim&) = delete;

    // Opens the pseudo-terminal and starts answering; false when no terminal could be made.
    bool Start();
    void Stop();

    // The slave side's path (/dev/pts/N), which the program opens.
    const std::string& slavePath() const;

    // Makes path a symbolic link to the slave side (creating its folder).
    bool LinkAs(const std::string& path) const;

    void SetFaults(const Faults& faults);

    // The chip memory: erased to 0xFF at start.
    std::vector<uint8_t> Memory() const;
    void SetMemory(const std::vector<uint8_t>& memory);
    bool Locked() const;
};

}  // namespace kvw::sim
