#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "doc/BufferFile.h"
#include "doc/DocumentView.h"
#include "doc/TextSegment.h"

namespace kvw {

class Prompts;

inline constexpr const char* kRecordFileName = "Sys_Record.INI";
inline constexpr const char* kBufferFileName = "BufferData.bin";

// The one document: all working state of the program, kept between runs in Sys_Record.INI
// (settings) and BufferData.bin (the buffer image, never copied into memory).
class SysDoc {
public:
    // folder: where the data files lie, ending in '/' (the program's own folder in real use).
    // Reads the record file, opens the buffer image and sums it; messages go to prompts.
    SysDoc(std::string folder, Prompts& prompts);
    SysDoc(const SysDoc&) = delete;
    SysDoc& operator=(const SysDoc&) = delete;
    ~SysDoc();

    std::list<TextSegment> logList;
    std::string filePath = "None";
    std::string deviceName = "None";
    std::string deviceInformation = "None";
    uint32_t deviceSize = 65536;
    int32_t deviceFuseSize = 0;
    int32_t autoFunction = 0;
    std::string autoContent = "None";
    int32_t comPort = 1;
    BufferFile bufferFile;
    uint32_t bufferSize = 0;
    uint32_t bufferSum = 0;
    uint32_t bufferStartAddress = 0;
    uint32_t bufferEndAddress = 0;
    int32_t fileNumber = 0;
    std::string programFolder;
    int32_t passCount = 0;
    int32_t failCount = 0;

    uint32_t ComputeBufferSum() const;

    void AddLogLine(const std::string& text);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // Views register themselves and are told of every visible change.
    void AddView(DocumentView& view);
    void RemoveView(DocumentView& view);
    void UpdateAllViews();

    // Closing the main window: writes the record file and releases the buffer image.
    // Returns false when the record could not be written (the previous record is then kept).
    bool OnCloseDocument();

    // Whether the buffer image could be opened and locked at construction.
    BufferFile::OpenStatus bufferStatus() const { return bufferStatus_; }

private:
    void ReadRecordFile();
    bool WriteRecordFile() const;

    Prompts& prompts_;
    std::vector<DocumentView*> views_;
    bool modified_ = false;
    bool closed_ = false;
    BufferFile::OpenStatus bufferStatus_ = BufferFile::OpenStatus::Failed;
};

}  // namespace kvw
