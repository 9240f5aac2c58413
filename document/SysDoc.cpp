/*
 * Loads the settings record and opens the buffer image at construction, keeps the stored byte sum
 * in step with the image, and saves the record once at closing. A change of the image arrives
 * through OnDocumentUpdate, which sums it again and hands the result to settings. The status that
 * OpenBufferFile keeps decides at closing whether this copy writes the record. A gang run's
 * document starts with closeResult_ and sharedImage_ set, so closing does no file work and the
 * held check passes.
 */
#include "document/SysDoc.h"

#include <algorithm>
#include <numeric>

#include "document/ChipSize.h"
#include "platform/Prompts.h"
#include "platform/WholeFile.h"

namespace kvw {

namespace {

constexpr size_t kSumChunkSize = 64 * 1024;

} // namespace

SysDoc::SysDoc(ProgramFolders programFolders, Prompts& prompts)
    : folders(std::move(programFolders))
    , prompts_(prompts)
{
    // The record is read first, because its deviceSize bounds the sum taken of the image.
    ReadRecordFile();
    OpenBufferFile();
    buffer.AddView(*this);
}

SysDoc::SysDoc(std::string folder, Prompts& prompts)
    : SysDoc(ProgramFolders::Single(FolderMode::Chosen, std::move(folder)), prompts)
{
}

SysDoc::SysDoc(const RecordItems& items, ProgramFolders programFolders, Prompts& prompts, const ImageSource& image)
    : folders(std::move(programFolders))
    , prompts_(prompts)
    , closeResult_(true)
    , sharedImage_(&image)
{
    // The cast assigns the RecordItems part alone, so ownSettings and the pass and fail counters
    // keep their defaults.
    settings.Edit([&items](SettingValues& values) { static_cast<RecordItems&>(values) = items; });
    buffer.AddView(*this);
}

SysDoc::~SysDoc()
{
    buffer.RemoveView(*this);
}

void SysDoc::OnDocumentUpdate()
{
    uint32_t sum = ComputeBufferSum();
    settings.Edit([sum](SettingValues& values) { values.bufferSum = sum; });
}

void SysDoc::ReadRecordFile()
{
    // Missing own settings are passed over in silence and the defaults stay; a missing record is
    // told.
    if (auto own = ReadWholeFile(folders.settings + OwnSettings::kFileName))
        settings.Edit([&own](SettingValues& values) { values.ownSettings = ParseOwnSettings(*own); });
    std::optional<std::string> text = ReadWholeFile(folders.settings + kRecordFileName);
    if (!text) {
        Tell("Open Initialize System File Fail!");
        return;
    }
    ParsedRecord parsed = ParseRecord(*text);
    // The items are kept even when formatOk is false; the message below does not undo them.
    settings.Edit([&parsed](SettingValues& values) { static_cast<RecordItems&>(values) = parsed.items; });
    if (!parsed.formatOk)
        Tell("The Format is FAIL!");
}

bool SysDoc::WriteRecordFile() const
{
    return ReplaceWholeFile(folders.settings + kRecordFileName, FormatRecord(*settings))
        && ReplaceWholeFile(folders.settings + OwnSettings::kFileName, FormatOwnSettings(settings->ownSettings));
}

void SysDoc::OpenBufferFile()
{
    bufferStatus_ = buffer.Open(folders.data + kBufferFileName);
    TellBufferStatus();
    // Only the copy that holds the buffer writes the record, so a temporary record that another
    // copy is writing is never taken for a stray one.
    if (bufferStatus_ == BufferFile::OpenStatus::Open)
        RemoveStrayTemporary(folders.settings + kRecordFileName);
}

void SysDoc::TellBufferStatus() const
{
    if (bufferStatus_ == BufferFile::OpenStatus::InUse)
        Tell(std::string("The buffer file ") + kBufferFileName
            + " is in use by another copy of the program. This copy works without the buffer and will not "
              "save its settings.");
    else if (bufferStatus_ == BufferFile::OpenStatus::Failed)
        Tell(std::string("The buffer file ") + kBufferFileName + " cannot be opened or created in " + folders.data
            + ". The buffer operations will not work.");
}

bool SysDoc::CheckBufferHeld() const
{
    if (buffer.File().IsOpen() || sharedImage_)
        return true;
    TellBufferStatus();
    return false;
}

bool SysDoc::CheckBufferImage() const
{
    if (!CheckBufferHeld())
        return false;
    if (IsAddressableChipSize(settings->deviceSize))
        return true;
    prompts_.Show(DeviceInformationWarning());
    return false;
}

void SysDoc::Tell(const std::string& text) const
{
    prompts_.Show(Message { text, kCaptionWriter });
}

uint32_t SysDoc::ComputeBufferSum() const
{
    // Memory stays at one chunk whatever the chip size: 150000 bytes are read as 65536, 65536 and
    // 18928. The total is carried in a uint32_t, so it wraps modulo 2^32.
    std::vector<uint8_t> chunk(kSumChunkSize);
    uint32_t sum = 0;
    for (uint64_t offset = 0; offset < settings->deviceSize;) {
        size_t wanted = static_cast<size_t>(std::min<uint64_t>(chunk.size(), settings->deviceSize - offset));
        size_t got = image().ReadAt(offset, std::span(chunk).first(wanted));
        sum = std::accumulate(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got), sum);
        if (got < wanted)
            break; // the rest lies past the end of the file and counts 0
        offset += got;
    }
    return sum;
}

bool SysDoc::OnCloseDocument()
{
    if (!closeResult_) {
        closeResult_ = bufferStatus_ == BufferFile::OpenStatus::InUse || WriteRecordFile();
        // Closing comes after the write: while the image is still held, no other copy takes our
        // temporary record for a stray one.
        buffer.Close();
    }
    return *closeResult_;
}

} // namespace kvw
