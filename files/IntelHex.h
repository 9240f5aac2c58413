#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvw {

enum class HexStatus {
    Ok,
    UnknownType, // record type 6 to 0xFE
    SizeExceeded, // a data record begins above the limit
    BadRecord, // record word longer than 79 characters, or shorter than its byte count needs
    Unreadable, // the HEX file can't be read
    OutOfMemory, // the image does not fit in memory
};

// The flat image of a HEX file: byte i is image address i. Empty unless status is Ok.
struct HexImage {
    HexStatus status = HexStatus::Ok;
    std::vector<uint8_t> image;
};

// The user's text for a failed conversion. Callers that know the file's name report
// Unreadable with their own "OPEN ... FILE FAIL!" text instead.
const char* HexStatusMessage(HexStatus status);

// "0"-"9", "a"-"f" and "A"-"F" give 0 to 15; any other character gives 0.
uint8_t HexDigitValue(char c);

// Typed hexadecimal text as a number: every character takes a digit place, so "8000H" is
// 0x80000 and "0x8000" is 0x8000; only the last eight characters count.
uint32_t HexTextToNumber(std::string_view text);

// Turns Intel HEX text into a flat image filled with fillByte wherever no data record gives a
// byte. A data record may begin at any image address up to limit and is kept whole even when it
// runs past it; the caller takes no more than it needs. Any bad record rejects the whole file.
HexImage IntelHexToImage(std::string_view hexText, uint32_t limit, uint8_t fillByte);

// The same for a file, read in pieces of kFilePiece bytes: the text is never in memory whole.
HexImage IntelHexFileToImage(const std::string& path, uint32_t limit, uint8_t fillByte);

class ImageBuilder;

// The records' bytes into the builder, which keeps the file's address range and decides what
// lies outside the chip; Ok says only that every record could be read.
HexStatus ReadIntelHexText(std::string_view hexText, ImageBuilder& builder);
HexStatus ReadIntelHexFile(const std::string& path, ImageBuilder& builder);

} // namespace kvw
