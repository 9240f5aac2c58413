#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/BufferImage.h"
#include "document/OperationLog.h"
#include "document/RecordSettings.h"
#include "platform/ProgramFolders.h"

namespace kvw {

class Prompts;

inline constexpr const char* kRecordFileName = "Sys_Record.INI";
inline constexpr const char* kBufferFileName = "BufferData.bin";

// The one document: all working state of the program, kept between runs in Sys_Record.INI
// (settings) and BufferData.bin (the buffer image, never copied into memory). Its settings, its
// buffer image and its log tell their own views when they change; the document itself watches
// the image, so that the settings' buffer sum follows it.
class SysDoc : private DocumentView {
public:
    // Reads the record file, opens the buffer image and sums it; messages go to prompts.
    SysDoc(ProgramFolders programFolders, Prompts& prompts);
    // Every file in one folder.
    SysDoc(std::string folder, Prompts& prompts);
    // One Writer's document in a gang run: the settings of the document that holds the buffer,
    // and image to send in place of a buffer file of its own; it reads, locks and writes no file.
    SysDoc(const RecordItems& items, ProgramFolders programFolders, Prompts& prompts, const ImageSource& image);
    SysDoc(const SysDoc&) = delete;
    SysDoc& operator=(const SysDoc&) = delete;
    // Writes nothing: only OnCloseDocument saves the record.
    ~SysDoc() override;

    RecordSettings settings; // all but the counters read and written with the record
    OperationLog log;
    BufferImage buffer;
    ProgramFolders folders;

    // The 32-bit byte sum of the buffer image over deviceSize bytes; bytes past its end count 0.
    uint32_t ComputeBufferSum() const;

    // Modified once the log has a line or a connection was tried.
    bool IsModified() const { return modified_ || !log.Lines().empty(); }
    void SetModifiedFlag() { modified_ = true; }

    // Closing the main window: writes the record file and releases the buffer image; later calls
    // do nothing and give the same result. Returns false when the record could not be written
    // (the previous record is then kept). A copy that found the buffer image in use leaves the
    // record to the copy that holds it, so it writes nothing and returns true.
    bool OnCloseDocument();

    // What the chip commands send: the shared image of a gang run's Writer, else the buffer file.
    const ImageSource& image() const { return sharedImage_ ? *sharedImage_ : buffer.File(); }

    // Whether the buffer image could be opened and locked at construction.
    BufferFile::OpenStatus bufferStatus() const { return bufferStatus_; }

    // Guards of the commands that use the buffer image: true when the command may go on;
    // otherwise the reason is told again and the command must send and change nothing.
    // CheckBufferHeld: this copy holds the image. CheckBufferImage: it also may lay out deviceSize
    // bytes, a size the Writer can address.
    bool CheckBufferHeld() const;
    bool CheckBufferImage() const;

private:
    void OnDocumentUpdate() override;
    void ReadRecordFile();
    bool WriteRecordFile() const;
    void OpenBufferFile();
    void Tell(const std::string& text) const;
    void TellBufferStatus() const;

    Prompts& prompts_;
    bool modified_ = false;
    std::optional<bool> closeResult_;
    BufferFile::OpenStatus bufferStatus_ = BufferFile::OpenStatus::Failed;
    const ImageSource* sharedImage_ = nullptr;
};

} // namespace kvw
