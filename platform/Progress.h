#pragma once

#include <cstdint>
#include <string>

namespace kvw {

// The progress display of long transactions. The bar's maximum is 16 bits wide: enough for the
// block count of the largest chip the Writer can address.
class Progress {
public:
    virtual ~Progress() = default;

    virtual void SetRange(uint16_t maximum) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetPos(int position) = 0;
    virtual void StepIt() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Whether the user may still stop the running command from the display; a firmware update
    // forbids it once the loader's erase has begun.
    virtual void AllowCancel(bool) { }
};

class NullProgress final : public Progress {
public:
    void SetRange(uint16_t) override { }
    void SetStep(int) override { }
    void SetPos(int) override { }
    void StepIt() override { }
    void SetText(const std::string&) override { }
    void Show() override { }
    void Hide() override { }
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }
};

} // namespace kvw
