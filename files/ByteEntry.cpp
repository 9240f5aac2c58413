/*
 * Turns clicks and key presses into bytes: Click places the caret, and Type advances the stage
 * until a byte is complete.
 */
#include "files/ByteEntry.h"

#include <algorithm>

#include "files/IntelHex.h"

namespace kvw {

void ByteEntry::Click(int x, int y)
{
    int clamped = std::max(x, kFirstCellX);
    // kFirstCellX is three cell widths, so rounding down to a multiple lands on a cell start: 120
    // gives 108.
    caretX_ = clamped - clamped % kCellWidth;
    caretY_ = std::max(y, 0) / kRowHeight * kRowHeight;
    stage_ = Stage::FirstDigit;
    pendingDigit_.reset();
}

void ByteEntry::FocusBack()
{
    if (stage_ == Stage::Done)
        stage_ = Stage::SecondDigit;
}

std::optional<ByteEntry::Completed> ByteEntry::Type(char key)
{
    switch (stage_) {
    case Stage::FirstDigit:
        highDigit_ = HexDigitValue(key);
        pendingDigit_ = key;
        caretX_ += kDigitWidth;
        stage_ = Stage::SecondDigit;
        return std::nullopt;
    case Stage::SecondDigit: {
        stage_ = Stage::Done;
        pendingDigit_.reset();
        // Takes the first digit's step back out: caretX_ 117 gives column 1.
        int64_t column = (caretX_ - kDigitWidth - kFirstCellX) / kCellWidth;
        auto value = static_cast<uint8_t>(highDigit_ * 16 + HexDigitValue(key));
        return Completed { .offset = caretY_ / kRowHeight * kRowBytes + column, .value = value };
    }
    case Stage::NoByte:
    case Stage::Done:
        break;
    }
    return std::nullopt;
}

} // namespace kvw
