#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/SerialLink.h"

namespace kvw {

class BufferFile;
class Clock;
class ImageSource;
class Progress;
class Prompts;
class SerialPort;

// The object through which every exchange with the Writer passes.
class WriterEngine {
public:
    // firstByteMs bounds every wait for the Writer's first byte of a reply.
    WriterEngine(std::unique_ptr<SerialPort> port, Clock& clock, Prompts& prompts, Progress& progress,
        int firstByteMs = SerialLink::kDefaultFirstByteMs);
    WriterEngine(const WriterEngine&) = delete;
    WriterEngine& operator=(const WriterEngine&) = delete;

    std::vector<uint8_t> dataBlock; // read all's working block
    uint32_t dataBlockSize = 0;
    uint32_t blockCounter = 0;
    SerialLink link;
    std::string commandFolder;
    std::string devicePath; // when set, the device every Connect opens, whatever its port number

    // commandFolder <- folder, which is also where the port links lie; 1 when the port opened.
    int Connect(int port, const std::string& folder);

    // The Writer's reply to the version request, 0xFF when it did not answer.
    uint8_t Handshake();

    // Places the packet of commandFolder + name into destination (550 bytes); returns the
    // number of bytes to send, or 0 after its message has been shown.
    int LoadCommandFile(const std::string& name, uint8_t* destination);

    // Clears the link, sends an operation code and waits for the Writer to echo it.
    bool OpenExchange(uint8_t code);

    uint8_t Erase(const std::string& chipName);
    uint8_t BlankCheck(const std::string& chipName);
    uint8_t Lock(const std::string& chipName);
    uint8_t Program(const std::string& chipName, const ImageSource& image, uint32_t chipSize, int32_t configValue,
        uint32_t startAddress, uint32_t endAddress);
    uint8_t Verify(const std::string& chipName, uint32_t expectedSum, uint32_t& writerSum);
    uint8_t ReadAll(const std::string& chipName, BufferFile& imageFile, uint32_t chipSize);
    uint8_t Transfer(const std::string& chipName, const ImageSource& image, uint32_t chipSize, int32_t configValue,
        uint32_t expectedSum, uint32_t& writerSum, uint8_t autoOperations);

    Clock& clock() const { return clock_; }
    Prompts& prompts() const { return prompts_; }
    Progress& progress() const { return progress_; }

private:
    Clock& clock_;
    Prompts& prompts_;
    Progress& progress_;
};

} // namespace kvw
