#pragma once

#include <cstdint>
#include <string>

namespace kvw {

class Prompts;
class SysDoc;

// How the buffer is prepared before a file is placed in it.
enum class BufferFill { AllZero, AllFull, DontCare };

// The answers of the Load & Buffer Setting dialog.
struct OpenRequest {
    std::string path; // the chosen file
    std::string startAddressText = "0x0000";
    BufferFill fill = BufferFill::AllFull;
};

enum class OpenResult {
    Loaded,
    UnknownKind, // neither ".bin" nor ".hex" in the name
    CannotOpen, // the file (or the temporary image) could not be opened
    HexRejected, // the reader refused a record
    BufferUnavailable, // not held by this copy, or the chip size is not one the Writer can address
    OutOfMemory,
};

// Open: reads the file first, so that a refused file leaves the buffer and the document as
// they were; then fills, places the bytes at the start address and sums the buffer.
OpenResult OpenIntoBuffer(SysDoc& doc, const OpenRequest& request, Prompts& prompts);

// The file as Open would read it for a chip of deviceSize bytes, with the same messages, but
// nothing kept and nothing changed.
OpenResult CheckTargetFile(uint32_t deviceSize, const OpenRequest& request, Prompts& prompts);

// New: forgets the loaded file and empties the buffer image; false, changing nothing, in a copy
// that does not hold the image.
bool NewBuffer(SysDoc& doc);

// Save Buffer Data: deviceSize bytes of the buffer into a new file, 0xFF past the image's end.
bool SaveBufferData(const SysDoc& doc, const std::string& path, Prompts& prompts);

} // namespace kvw
