#include "files/BufferCommands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "document/SysDoc.h"
#include "files/ChosenFile.h"
#include "files/IntelHex.h"
#include "platform/FilePath.h"
#include "platform/OutOfMemory.h"
#include "platform/Prompts.h"

namespace kvw {

namespace {

void ShowOpenFail(Prompts& prompts, const std::string& lowerName)
{
    prompts.Show({ "OPEN " + lowerName + " FILE FAIL!" });
}

struct LoadedBytes {
    OpenResult result;
    std::vector<uint8_t> bytes; // at most deviceSize bytes of the file or its image
};

// dataFolder receives the converted image, as a record of the last conversion; none when
// empty, for a check that changes nothing.
LoadedBytes ReadHexFile(uint32_t deviceSize, const std::string& dataFolder, const std::string& path, uint8_t fillByte,
    Prompts& prompts, const std::string& lowerName)
{
    HexImage converted = IntelHexFileToImage(path, deviceSize, fillByte);
    if (converted.status == HexStatus::Unreadable) {
        ShowOpenFail(prompts, lowerName);
        return { OpenResult::CannotOpen, {} };
    }
    if (converted.status != HexStatus::Ok) {
        prompts.Show({ HexStatusMessage(converted.status) });
        return { OpenResult::HexRejected, {} };
    }
    if (!dataFolder.empty() && !WriteFileBytes(dataFolder + kTempImageName, converted.image)) {
        ShowOpenFail(prompts, lowerName);
        return { OpenResult::CannotOpen, {} };
    }
    if (converted.image.size() > deviceSize)
        converted.image.resize(deviceSize);
    return { OpenResult::Loaded, std::move(converted.image) };
}

LoadedBytes ReadTargetFile(
    uint32_t deviceSize, const std::string& dataFolder, const OpenRequest& request, Prompts& prompts)
{
    std::string lowerName = LowerFileName(request.path);
    uint8_t hexFill = request.fill == BufferFill::AllZero ? 0x00 : 0xFF;
    switch (KindOf(lowerName)) {
    case FileKind::Binary: {
        auto bytes = ReadFilePrefix(request.path, deviceSize);
        if (!bytes) {
            ShowOpenFail(prompts, lowerName);
            return { OpenResult::CannotOpen, {} };
        }
        return { OpenResult::Loaded, std::move(*bytes) };
    }
    case FileKind::IntelHex:
        return ReadHexFile(deviceSize, dataFolder, request.path, hexFill, prompts, lowerName);
    case FileKind::Unknown:
        break;
    }
    prompts.Show({ "Cannot open " + lowerName + ": only binary (.bin) and Intel HEX (.hex) files can be loaded." });
    return { OpenResult::UnknownKind, {} };
}

// Everything is allocated before the buffer or the document changes.
OpenResult LoadIntoBuffer(SysDoc& doc, const OpenRequest& request, Prompts& prompts)
{
    LoadedBytes loaded = ReadTargetFile(doc.settings->deviceSize, doc.folders.data, request, prompts);
    if (loaded.result != OpenResult::Loaded)
        return loaded.result;
    std::vector<uint8_t> fill;
    if (request.fill != BufferFill::DontCare)
        fill.assign(doc.settings->deviceSize, request.fill == BufferFill::AllZero ? 0x00 : 0xFF);

    uint32_t start = HexTextToNumber(request.startAddressText);
    auto n = static_cast<uint32_t>(loaded.bytes.size());
    uint32_t count = start >= doc.settings->deviceSize ? 0 : std::min(n, doc.settings->deviceSize - start);
    doc.buffer.Change([&](BufferFile& file) {
        bool filled = file.WriteAt(0, fill);
        bool written = file.WriteAt(start, std::span<const uint8_t>(loaded.bytes.data(), count));
        return filled && written;
    });

    doc.settings.Edit([&](SettingValues& values) {
        values.bufferStartAddress = start;
        values.bufferSize = n;
        values.bufferEndAddress = std::max(values.bufferEndAddress, start + n - 1u);
        values.filePath = request.path + "\n";
    });
    return OpenResult::Loaded;
}

bool SaveImage(const SysDoc& doc, const std::string& path, Prompts& prompts)
{
    // Addresses the image does not reach go out as 0xFF, as the program transaction sends them.
    std::vector<uint8_t> block(doc.settings->deviceSize, 0xFF);
    doc.buffer.File().ReadAt(0, block);
    if (!WriteFileBytes(path, block)) {
        prompts.Show({ "CREATE " + LowerFileName(path) + " FILE FAIL!" });
        return false;
    }
    return true;
}

} // namespace

// The commands that use the buffer image refuse, changing nothing, in a copy that does not hold
// it; those that lay out the chip's bytes also refuse a size the Writer cannot address.
OpenResult OpenIntoBuffer(SysDoc& doc, const OpenRequest& request, Prompts& prompts)
{
    if (!doc.CheckBufferImage())
        return OpenResult::BufferUnavailable;
    return OrWhenOutOfMemory(prompts, OpenResult::OutOfMemory, [&] { return LoadIntoBuffer(doc, request, prompts); });
}

OpenResult CheckTargetFile(uint32_t deviceSize, const OpenRequest& request, Prompts& prompts)
{
    return OrWhenOutOfMemory(
        prompts, OpenResult::OutOfMemory, [&] { return ReadTargetFile(deviceSize, {}, request, prompts).result; });
}

bool NewBuffer(SysDoc& doc)
{
    if (!doc.CheckBufferHeld())
        return false;
    doc.buffer.Change([](BufferFile& file) { return file.SetLength(0); });
    doc.settings.Edit([](SettingValues& values) {
        values.filePath = "None";
        values.bufferStartAddress = 0;
        values.bufferSize = 0;
        values.fileNumber = 0;
    });
    return true;
}

bool SaveBufferData(const SysDoc& doc, const std::string& path, Prompts& prompts)
{
    if (!doc.CheckBufferImage())
        return false;
    return OrWhenOutOfMemory(prompts, false, [&] { return SaveImage(doc, path, prompts); });
}

} // namespace kvw
