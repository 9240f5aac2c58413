#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "link/SerialLink.h"
#include "platform/ProgramFolders.h"
#include "session/ExchangeResult.h"
#include "session/ImageOverlay.h"

namespace kvw {

class BufferFile;
class Clock;
class ImageSource;
class Progress;
class Prompts;
class ReadAllBlocks;
class SerialPort;

// The object through which every exchange with the Writer passes: the link, the chip's command
// packets, and the transactions that use them.
class WriterEngine {
public:
    // firstByteMs bounds every wait for the Writer's first byte of a reply.
    WriterEngine(std::unique_ptr<SerialPort> port, Clock& clock, Prompts& prompts, Progress& progress,
        int firstByteMs = kFirstByteMs);
    WriterEngine(const WriterEngine&) = delete;
    WriterEngine& operator=(const WriterEngine&) = delete;

    // Remembers the folders of the command files and the port links; true when the port opened.
    [[nodiscard]] bool Connect(int port, const ProgramFolders& folders);

    // A device named on the command line that no COM number opens: every Connect opens it in
    // place of its port's device; nullopt goes back to the COM numbers.
    void PinDevice(std::optional<std::string> device) { pinnedDevice_ = std::move(device); }
    const std::optional<std::string>& pinnedDevice() const { return pinnedDevice_; }

    // Asks the Writer for its version; on a pass, version holds its reply.
    [[nodiscard]] ExchangeResult Handshake(uint8_t& version);

    // Places the packet of the chip's command file of suffix ("_Erase.kcs" and so on) into
    // packet(); shows the file's message when it cannot be used. On a pass, the packet's first
    // sendCount bytes go out.
    [[nodiscard]] ExchangeResult LoadCommandFile(
        const std::string& chipName, const std::string& suffix, size_t& sendCount);

    // Before the first byte of an exchange: waits for a Writer that a cancel left inside an
    // exchange to give it up, then clears the link.
    [[nodiscard]] ExchangeResult BeginExchange();

    // Clears the link, sends an operation code and waits for the Writer to echo it.
    [[nodiscard]] ExchangeResult OpenExchange(uint8_t code);

    [[nodiscard]] ExchangeResult Erase(const std::string& chipName);
    [[nodiscard]] ExchangeResult BlankCheck(const std::string& chipName);
    [[nodiscard]] ExchangeResult Lock(const std::string& chipName);
    [[nodiscard]] ExchangeResult Program(const std::string& chipName, const ImageSource& image, uint32_t chipSize,
        int32_t configValue, uint32_t endAddress);
    [[nodiscard]] ExchangeResult Verify(const std::string& chipName, uint32_t expectedSum, uint32_t& writerSum);

    // The buffer image changes only when every block has been read. lineErrors gets the blocks
    // that came short and were read again, in order.
    [[nodiscard]] ExchangeResult ReadAll(
        const std::string& chipName, BufferFile& imageFile, uint32_t chipSize, std::vector<uint32_t>& lineErrors);
    // Read all with each block handed to blocks, which may have it sent again; no buffer is
    // touched.
    [[nodiscard]] ExchangeResult ReadAll(const std::string& chipName, uint32_t chipSize, ReadAllBlocks& blocks);
    [[nodiscard]] ExchangeResult Transfer(const std::string& chipName, const ImageSource& image, uint32_t chipSize,
        int32_t configValue, uint32_t& writerSum, uint8_t autoOperations);

    // Every later exchange stops at its next block or wait once a stop is asked for. The
    // Writer is then left inside its exchange, so the next exchange first waits until the
    // Writer has given it up (a quiet line for quietMs) and clears the link.
    void SetStopToken(std::stop_token token) { link_.SetStopToken(std::move(token)); }
    const std::stop_token& stopToken() const { return link_.stopToken(); }
    void SetResyncQuietMs(int quietMs) { resyncQuietMs_ = quietMs; }

    // Laid over the image by program and transfer (a serial number); verify expects its sum too.
    void SetSentOverlay(ImageOverlay overlay) { sentOverlay_ = std::move(overlay); }
    const ImageOverlay& sentOverlay() const { return sentOverlay_; }
    // Left out by compare.
    void SetUncompared(ImageRange range) { uncompared_ = range; }
    const ImageRange& uncompared() const { return uncompared_; }

    // The command packet in the making: a loaded command file, then what the transaction adds.
    std::span<uint8_t> packet() { return packet_; }

    // Whether the exchanges since the last call heard the Writer (true), found it silent or its
    // line gone (false), or asked it nothing (nullopt); the call starts over.
    std::optional<bool> TakeHeard() { return std::exchange(heard_, std::nullopt); }

    SerialLink& link() { return link_; }
    const ProgramFolders& folders() const { return folders_; }
    std::optional<PortOpenStatus> lastOpenStatus() const { return link_.lastOpenStatus(); }
    Clock& clock() const { return clock_; }
    Prompts& prompts() const { return prompts_; }
    Progress& progress() const { return progress_; }

    // The steps every exchange is made of, each failing with its step and address.
    [[nodiscard]] ExchangeResult SendBytes(
        Step step, std::span<const uint8_t> bytes, std::optional<uint32_t> address = std::nullopt);
    [[nodiscard]] ExchangeResult ReceiveByte(Step step, uint8_t& byte, std::optional<uint32_t> address = std::nullopt);
    [[nodiscard]] ExchangeResult Pause(Step step, uint32_t milliseconds);

private:
    ExchangeResult SendPacket(const std::string& chipName, const char* suffix);
    ExchangeResult Noted(ExchangeResult result);
    ExchangeResult Heard(ExchangeResult result);

    SerialLink link_;
    ProgramFolders folders_;
    std::optional<std::string> pinnedDevice_;
    std::array<uint8_t, kPacketLimit> packet_ {};
    ImageOverlay sentOverlay_;
    ImageRange uncompared_;
    bool midExchange_ = false; // a cancel left the Writer inside an exchange
    std::optional<bool> heard_;
    int resyncQuietMs_ = kWriterGiveUpMs + static_cast<int>(kPollPauseMs);
    Clock& clock_;
    Prompts& prompts_;
    Progress& progress_;
};

} // namespace kvw
