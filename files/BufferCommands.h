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
    // The file address that is chip address 0, in hexadecimal; empty for none. A binary file
    // carries no addresses and loads as it stands.
    std::string baseAddressText;
};

enum class OpenResult {
    Loaded,
    UnknownKind, // the name tells no format
    CannotOpen, // the file (or the temporary image) could not be opened
    Refused, // the reader refused the file: a bad record, no data, another format, data outside the chip
    BadBase, // the base address is not a hexadecimal number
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
