#include "files/BufferCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "doc/SysDoc.h"
#include "files/IntelHex.h"
#include "platform/Prompts.h"

namespace kvw {

namespace {

constexpr const char* kTempImageName = "KVW7310_Temp.bin";

enum class FileKind { Binary, IntelHex, Unknown };

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The name need only contain the extension, from its second character on; ".bin" wins.
FileKind KindOf(const std::string& lowerName)
{
    auto containsFromSecond = [&](const char* extension) {
        size_t at = lowerName.find(extension, 1);
        return at != std::string::npos;
    };
    if (containsFromSecond(".bin"))
        return FileKind::Binary;
    if (containsFromSecond(".hex"))
        return FileKind::IntelHex;
    return FileKind::Unknown;
}

std::optional<std::vector<uint8_t>> ReadPrefix(const std::string& path, uint32_t maximum)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes(maximum);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maximum));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

void ShowOpenFail(Prompts& prompts, const std::string& lowerName)
{
    prompts.Show({"OPEN " + lowerName + " FILE FAIL!"});
}

struct LoadedBytes {
    OpenResult result;
    std::vector<uint8_t> bytes;  // at most deviceSize bytes of the file or its image
};

LoadedBytes ReadHexFile(const SysDoc& doc, const std::string& path, uint8_t fillByte, Prompts& prompts,
                        const std::string& lowerName)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowOpenFail(prompts, lowerName);
        return {OpenResult::CannotOpen, {}};
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    HexImage converted = IntelHexToImage(text, doc.deviceSize, fillByte);
    if (converted.status != HexStatus::Ok) {
        prompts.Show({HexStatusMessage(converted.status)});
        return {OpenResult::HexRejected, {}};
    }
    // The converted image is kept beside the program, as a record of the last conversion.
    if (!WriteWhole(doc.programFolder + kTempImageName, converted.image)) {
        ShowOpenFail(prompts, lowerName);
        return {OpenResult::CannotOpen, {}};
    }
    if (converted.image.size() > doc.deviceSize)
        converted.image.resize(doc.deviceSize);
    return {OpenResult::Loaded, std::move(converted.image)};
}

LoadedBytes ReadTargetFile(const SysDoc& doc, const OpenRequest& request, Prompts& prompts)
{
    std::string lowerName = LowerCase(FileNameOf(request.path));
    uint8_t hexFill = request.fill == BufferFill::AllZero ? 0x00 : 0xFF;
    switch (KindOf(lowerName)) {
    case FileKind::Binary: {
        auto bytes = ReadPrefix(request.path, doc.deviceSize);
        if (!bytes) {
            ShowOpenFail(prompts, lowerName);
            return {OpenResult::CannotOpen, {}};
        }
        return {OpenResult::Loaded, std::move(*bytes)};
    }
    case FileKind::IntelHex: return ReadHexFile(doc, request.path, hexFill, prompts, lowerName);
    case FileKind::Unknown: break;
    }
    prompts.Show({"Cannot open " + lowerName + ": only binary (.bin) and Intel HEX (.hex) files can be loaded."});
    return {OpenResult::UnknownKind, {}};
}

}  // namespace

OpenResult OpenIntoBuffer(SysDoc& doc, const OpenRequest& request, Prompts& prompts)
{
    if (!doc.bufferFile.IsOpen()) {
        prompts.Show({"The buffer file BufferData.bin is not available; nothing was loaded."});
        return OpenResult::BufferUnavailable;
    }
    LoadedBytes loaded = ReadTargetFile(doc, request, prompts);
    if (loaded.result != OpenResult::Loaded)
        return loaded.result;

    uint32_t start = HexTextToNumber(request.startAddressText);
    doc.bufferStartAddress = start;
    if (request.fill != BufferFill::DontCare) {
        std::vector<uint8_t> fill(doc.deviceSize, request.fill == BufferFill::AllZero ? 0x00 : 0xFF);
        doc.bufferFile.WriteAt(0, fill);
    }

    auto n = static_cast<uint32_t>(loaded.bytes.size());
    doc.bufferSize = n;
    doc.bufferEndAddress = std::max(doc.bufferEndAddress, start + n - 1u);
    doc.filePath = request.path + "\n";

    uint32_t count = start >= doc.deviceSize ? 0 : std::min(n, doc.deviceSize - start);
    doc.bufferFile.WriteAt(start, std::span<const uint8_t>(loaded.bytes.data(), count));

    doc.bufferSum = doc.ComputeBufferSum();
    doc.UpdateAllViews();
    return OpenResult::Loaded;
}

void NewBuffer(SysDoc& doc)
{
    doc.filePath = "None";
    doc.bufferStartAddress = 0;
    doc.bufferSum = 0;
    doc.bufferSize = 0;
    doc.fileNumber = 0;
    doc.bufferFile.SetLength(0);
    doc.UpdateAllViews();
}

bool SaveBufferData(const SysDoc& doc, const std::string& path, Prompts& prompts)
{
    // Addresses the image does not reach go out as 0xFF, as the program transaction sends them.
    std::vector<uint8_t> block(doc.deviceSize, 0xFF);
    doc.bufferFile.ReadAt(0, block);
    if (!WriteWhole(path, block)) {
        prompts.Show({"CREATE " + LowerCase(FileNameOf(path)) + " FILE FAIL!"});
        return false;
    }
    return true;
}

}  // namespace kvw
