#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvw {

class WriterEngine;

// What the loader's version byte says about the way it erases and programs.
enum class LoaderKind { Unknown, Kind2, Kind4 };

// One replacement of the Writer's firmware through its loader, over the engine's open link:
// the firmware goes out in 512-byte blocks from the top address down, each checked by its sum.
class IspUpdater {
public:
    // The Writer's answers may go wrong, so every retry has a budget: a block header is offered
    // this many times, a block whose sum keeps differing goes out this many rounds, and each
    // round asks for the repeat this many times.
    static constexpr int kHeaderAttempts = 16;
    static constexpr int kRoundsPerBlock = 8;
    static constexpr int kRepeatRequests = 16;

    // programFolder (ending in '/') receives the image of a HEX firmware.
    IspUpdater(WriterEngine& engine, std::string programFolder);

    std::string fileName; // without folder, in lower case
    uint32_t fileLength = 0;
    std::vector<uint8_t> firmware; // the binary file, or the image of a HEX file

    // Reads the chosen firmware; false after its message.
    bool OpenFirmwareFile(const std::string& path);

    void EnterIsp();
    LoaderKind QueryLoaderKind();

    // The last reply byte, 0xAA when the area was erased; SerialLink::kNoAnswer when the Writer
    // stayed silent.
    uint8_t EraseFirmware();
    void EraseFirmwareKind2();

    // True when the Writer took every block. A Writer that stays silent for a whole wait has
    // gone, so the first such wait ends the programming.
    bool ProgramFirmware(const std::string& name, std::span<const uint8_t> file);

    // The reply byte, nothing when the Writer stayed silent.
    std::optional<uint8_t> RequestBlockRepeat(uint8_t code, uint8_t high);

    void LeaveIsp();

private:
    void SendLoaderCommand(std::initializer_list<uint8_t> bytes);
    void SendByte(uint8_t byte);
    std::optional<uint8_t> ReceiveReply();
    void StartEraseProgress();

    enum class SumReply { Matched, Differs, Silent };

    bool SendBlocks(const std::string& name, std::span<const uint8_t> file);
    bool SendBlock(const std::string& name, std::span<const uint8_t> file, uint32_t address);
    bool SendBlockHeader(uint32_t address);
    void ShowBlockProgress(const std::string& name, size_t fileSize);
    SumReply SendBlockData(std::span<const uint8_t> file, uint32_t address);
    bool RequestRepeats(uint32_t address);

    WriterEngine& engine_;
    std::string programFolder_;
};

} // namespace kvw
