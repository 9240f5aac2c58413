#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kvw::sim {

class WriterLine;

// The Writer's firmware loader, entered with 0x22. Its commands end with the guard of
// link/WriterCodes.h; one with a wrong guard is ignored. It programs a 64 KB firmware area in
// 512-byte blocks, each answered with the sum of its bytes.
class FirmwareLoader {
public:
    FirmwareLoader(uint8_t versionByte, bool busyReplies);

    void Enter();
    bool active() const { return active_; }

    // Answers the loader command that begins with code.
    void Serve(uint8_t code, WriterLine& line);

    std::vector<uint8_t> Firmware() const;

private:
    using Arguments = std::vector<uint8_t>;
    struct Command {
        uint8_t code;
        size_t argumentCount; // bytes between the code and the guard
        bool guarded;
        void (FirmwareLoader::*run)(const Arguments& arguments, WriterLine& line);
    };
    static const Command kCommands[];

    void QueryVersion(const Arguments& arguments, WriterLine& line);
    void QueryVersionAgain(const Arguments& arguments, WriterLine& line);
    void Erase(const Arguments& arguments, WriterLine& line);
    void ProgramBlock(const Arguments& arguments, WriterLine& line);
    void RepeatBlock(const Arguments& arguments, WriterLine& line);
    void Leave(const Arguments& arguments, WriterLine& line);
    void Confirm(const Arguments& arguments, WriterLine& line);

    uint8_t BlockSumReply(uint8_t sum, WriterLine& line);

    const uint8_t versionByte_;
    const bool busyReplies_;
    std::atomic<bool> active_ = false;
    bool askedOnce_ = false;
    long faultsSerial_ = -1;
    int wrongSumsLeft_ = 0;

    mutable std::mutex mutex_;
    std::vector<uint8_t> firmware_;
};

} // namespace kvw::sim
