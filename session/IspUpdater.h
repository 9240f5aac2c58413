#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "session/ExchangeResult.h"

namespace kvw {

class WriterEngine;

// What the loader's version byte says about the way it erases and programs.
enum class LoaderKind { Unknown, Kind2, Kind4 };

// One replacement of the Writer's firmware through its loader, over the engine's open link:
// the firmware goes out in 512-byte blocks from the top address down, each checked by its sum.
class IspUpdater {
public:
    // dataFolder (ending in '/') receives the image of a HEX firmware.
    IspUpdater(WriterEngine& engine, std::string dataFolder);

    std::string fileName; // without folder, in lower case
    uint32_t fileLength = 0;
    std::vector<uint8_t> firmware; // the binary file, or the image of a HEX file

    // Reads the chosen firmware; false after its message.
    bool OpenFirmwareFile(const std::string& path);

    // The update goes on after a failed request: the version query then tells.
    [[nodiscard]] ExchangeResult EnterIsp();

    // Unknown after its message; result then says why when the line failed.
    [[nodiscard]] LoaderKind QueryLoaderKind(ExchangeResult& result);

    // Passes when the loader answered kLoaderPassed.
    [[nodiscard]] ExchangeResult EraseFirmware();

    // What this loader answers to its erase does not decide; only a line that failed shows.
    [[nodiscard]] ExchangeResult EraseFirmwareKind2();

    // Passes when the Writer took every block. A Writer that stays silent for a whole wait has
    // gone, so the first such wait ends the programming.
    [[nodiscard]] ExchangeResult ProgramFirmware(const std::string& name, std::span<const uint8_t> file);

    [[nodiscard]] ExchangeResult LeaveIsp();

private:
    ExchangeResult SendLoaderCommand(
        Step step, std::initializer_list<uint8_t> bytes, std::optional<uint32_t> address = {});
    ExchangeResult SendByte(Step step, uint8_t byte);
    void StartEraseProgress();

    ExchangeResult SendBlocks(const std::string& name, std::span<const uint8_t> file);
    ExchangeResult SendBlock(const std::string& name, std::span<const uint8_t> file, uint32_t address);
    ExchangeResult SendBlockHeader(uint32_t address);
    void ShowBlockProgress(const std::string& name, size_t fileSize);
    ExchangeResult SendBlockData(std::span<const uint8_t> file, uint32_t address, bool& differs);
    ExchangeResult RequestRepeats(uint32_t address);
    ExchangeResult RequestBlockRepeat(uint32_t address, uint8_t& reply);

    WriterEngine& engine_;
    std::string dataFolder_;
    uint32_t blockCounter_ = 0;
};

} // namespace kvw
