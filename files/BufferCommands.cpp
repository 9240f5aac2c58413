/*
 * Carries out the buffer commands: loading a file into the image, checking a file, emptying the
 * image and saving it. Loading and checking share ReadTargetFile, which reads the file and shows
 * the reason when that fails; only loading goes on to change the image and then the settings. The
 * commands given a document ask its guards first, while the check needs just a chip size. Loading,
 * checking and saving run inside OrWhenOutOfMemory, which is given the result to return when
 * memory runs out.
 */
#include "files/BufferCommands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "document/SysDoc.h"
#include "files/ChosenFile.h"
#include "files/FirmwareImage.h"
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

std::string Trimmed(const std::string& text)
{
    // Text of blanks alone becomes empty, which ReadTargetFile takes as no base address.
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The bytes are empty unless result is Loaded.
struct LoadedBytes {
    OpenResult result;
    std::vector<uint8_t> bytes; // at most deviceSize bytes of the file or its image
};

OpenResult ResultOf(ImageStatus status)
{
    // Four statuses become Refused, as the reader's own message tells them apart. With no default
    // label, a compiler can warn when a new status is left out.
    switch (status) {
    case ImageStatus::Loaded:
        return OpenResult::Loaded;
    case ImageStatus::UnknownKind:
        return OpenResult::UnknownKind;
    case ImageStatus::CannotOpen:
        return OpenResult::CannotOpen;
    case ImageStatus::OutOfMemory:
        return OpenResult::OutOfMemory;
    case ImageStatus::NoData:
    case ImageStatus::OtherFormat:
    case ImageStatus::Malformed:
    case ImageStatus::OutsideChip:
        break;
    }
    return OpenResult::Refused;
}

// dataFolder receives the image of a file that is not binary, as a record of the last
// conversion; none when empty, for a check that changes nothing.
LoadedBytes ReadTargetFile(
    uint32_t deviceSize, const std::string& dataFolder, const OpenRequest& request, Prompts& prompts)
{
    // DontCare gives the reader 0xFF just as AllFull does; the two part ways only in
    // LoadIntoBuffer.
    ImageRequest image { .limit = deviceSize,
        .fill = request.fill == BufferFill::AllZero ? uint8_t { 0x00 } : uint8_t { 0xFF } };
    const std::string baseText = Trimmed(request.baseAddressText);
    if (!baseText.empty()) {
        image.base = ParseBaseAddress(baseText);
        if (!image.base) {
            prompts.Show({ "The base address " + baseText + " is not a hexadecimal address such as 0x08000000." });
            return { OpenResult::BadBase, {} };
        }
    }
    FirmwareImage read = ReadFirmwareImage(request.path, image);
    if (read.status != ImageStatus::Loaded) {
        prompts.Show({ read.message });
        return { ResultOf(read.status), {} };
    }
    // This comes before the cut to deviceSize, so the temporary file gets the image as the reader
    // returned it. A failure here ends the load while the buffer and settings are still untouched.
    if (read.kind != FileKind::Binary && !dataFolder.empty()
        && !WriteFileBytes(dataFolder + kTempImageName, read.image)) {
        ShowOpenFail(prompts, LowerFileName(request.path));
        return { OpenResult::CannotOpen, {} };
    }
    if (read.image.size() > deviceSize)
        read.image.resize(deviceSize);
    return { OpenResult::Loaded, std::move(read.image) };
}

// Everything is allocated before the buffer or the document changes.
OpenResult LoadIntoBuffer(SysDoc& doc, const OpenRequest& request, Prompts& prompts)
{
    LoadedBytes loaded = ReadTargetFile(doc.settings->deviceSize, doc.folders.data, request, prompts);
    if (loaded.result != OpenResult::Loaded)
        return loaded.result;
    std::vector<uint8_t> fill;
    // With DontCare the vector stays empty, so the fill write below passes no bytes and the old
    // contents remain around the loaded ones.
    if (request.fill != BufferFill::DontCare)
        fill.assign(doc.settings->deviceSize, request.fill == BufferFill::AllZero ? 0x00 : 0xFF);

    uint32_t start = HexTextToNumber(request.startAddressText);
    auto n = static_cast<uint32_t>(loaded.bytes.size());
    // Bytes past the chip's end are dropped: with deviceSize 0x10000, start 0xFFF0 and n 32, count
    // is 16. The test on start must come first, or the unsigned subtraction would wrap to a huge
    // room.
    uint32_t count = start >= doc.settings->deviceSize ? 0 : std::min(n, doc.settings->deviceSize - start);
    doc.buffer.Change([&](BufferFile& file) {
        // The fill goes first, since it covers the whole chip and would overwrite the loaded
        // bytes.
        bool filled = file.WriteAt(0, fill);
        bool written = file.WriteAt(start, std::span<const uint8_t>(loaded.bytes.data(), count));
        return filled && written;
    });

    doc.settings.Edit([&](SettingValues& values) {
        values.bufferStartAddress = start;
        values.bufferSize = n;
        // The end address only grows from load to load: 0x100 bytes at 0 give 0xFF, then 0x10
        // bytes at 0x200 give 0x20F.
        values.bufferEndAddress = std::max(values.bufferEndAddress, start + n - 1u);
        // The stored path ends in a line feed, which code that compares or opens filePath must
        // allow for.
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
    // The empty folder keeps the temporary image from being written, and the bytes read are
    // dropped with the returned struct.
    return OrWhenOutOfMemory(
        prompts, OpenResult::OutOfMemory, [&] { return ReadTargetFile(deviceSize, {}, request, prompts).result; });
}

bool NewBuffer(SysDoc& doc)
{
    // The lighter guard is enough: emptying the image does not depend on deviceSize, so it works
    // for a size the Writer cannot address.
    if (!doc.CheckBufferHeld())
        return false;
    // An empty image sums to 0, yet SaveBufferData then writes deviceSize bytes of 0xFF.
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
