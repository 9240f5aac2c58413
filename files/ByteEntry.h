#pragma once

#include <cstdint>
#include <optional>

namespace kvw {

// Typing a byte of the buffer editor as two hexadecimal digits, in client pixels: a click picks
// a byte cell, the first key gives the high digit, the second the low digit and completes the
// byte; further keys are ignored until a click or the focus coming back places the caret again.
class ByteEntry {
public:
    static constexpr int kFirstCellX = 81;
    static constexpr int kCellWidth = 27;
    static constexpr int kDigitWidth = 9;
    static constexpr int kRowHeight = 16;
    static constexpr int kRowBytes = 16;

    enum class Stage { NoByte, FirstDigit, SecondDigit, Done };

    // Cells right of the 16th are accepted: they stand for the first bytes of the next row.
    void Click(int x, int y);
    // The caret comes back where it was: after a completed byte, the next key retypes its low
    // digit.
    void FocusBack();

    // The byte to store: where, counted from the first byte shown, and its value.
    struct Completed {
        int64_t offset;
        uint8_t value;
    };
    std::optional<Completed> Type(char key);

    Stage stage() const { return stage_; }
    int caretX() const { return caretX_; }
    int caretY() const { return caretY_; }
    // The caret is two digits wide at a cell start, one digit wide after the first digit.
    int caretWidth() const { return stage_ == Stage::FirstDigit ? 2 * kDigitWidth : kDigitWidth; }
    bool caretShown() const { return stage_ == Stage::FirstDigit || stage_ == Stage::SecondDigit; }
    // The key typed as the first digit of the caret's byte, shown until the byte is complete.
    // None after the focus came back: the next key retypes a byte already stored.
    std::optional<char> pendingDigit() const { return pendingDigit_; }

private:
    Stage stage_ = Stage::NoByte;
    int caretX_ = 0;
    int caretY_ = 0;
    std::optional<char> pendingDigit_;
    uint8_t highDigit_ = 0;
};

} // namespace kvw
