#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/ChosenFile.h"
#include "files/IntelHex.h"
#include "link/WriterCodes.h"
#include "platform/WholeFile.h"
#include "session/FirmwareFile.h"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process for the chosen file and the temporary image, in memory where
// the system offers it: the files are written at every run.
class Scratch {
public:
    Scratch()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("kvw-firmware-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~Scratch()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    std::string Folder() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

const std::string& Folder()
{
    static const Scratch scratch;
    static const std::string folder = scratch.Folder();
    return folder;
}

// A binary firmware is the file's first 64 KB as they stand.
bool ReadsBinary(const std::vector<uint8_t>& content)
{
    const std::string path = Folder() + "Firmware.BIN";
    kvw::WriteFileBytes(path, content);
    const kvw::FirmwareFile file = kvw::ReadFirmwareFile(path, Folder());
    const size_t used = std::min<size_t>(content.size(), kvw::kFirmwareLimit);
    return file.status == kvw::FirmwareStatus::Read
        && file.bytes == std::vector<uint8_t>(content.begin(), content.begin() + static_cast<long>(used));
}

// A HEX firmware is the reader's image with 0xFF fill, cut at 64 KB; the whole image is left as
// the temporary image. A refused text is reported with the reader's reason; a text with no data
// record is an empty firmware.
bool ReadsHex(const std::vector<uint8_t>& content)
{
    const std::string path = Folder() + "firmware.hex";
    const std::string image = Folder() + kvw::kTempImageName;
    kvw::WriteFileBytes(path, content);
    fs::remove(image);
    const kvw::FirmwareFile file = kvw::ReadFirmwareFile(path, Folder());
    const kvw::HexImage expected = kvw::IntelHexToImage(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), kvw::kFirmwareLimit, 0xFF);
    // A text that plainly is another format is refused as that, before its records are read.
    if (file.status == kvw::FirmwareStatus::Refused && file.message.find(": the file is ") != std::string::npos)
        return file.bytes.empty();
    if (expected.status != kvw::HexStatus::Ok)
        return file.status == kvw::FirmwareStatus::Refused && file.message == kvw::HexStatusMessage(expected.status)
            && file.bytes.empty();
    const size_t used = std::min<size_t>(expected.image.size(), kvw::kFirmwareLimit);
    return file.status == kvw::FirmwareStatus::Read
        && file.bytes == std::vector<uint8_t>(expected.image.begin(), expected.image.begin() + static_cast<long>(used))
        && kvw::ReadWholeFile(image) == std::string(expected.image.begin(), expected.image.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> content(data, data + size);
    if (!ReadsBinary(content) || !ReadsHex(content))
        std::abort();
    return 0;
}
