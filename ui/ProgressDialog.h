#pragma once

#include "platform/Progress.h"
#include "ui/BarDialog.h"

namespace kvw::ui {

// The progress display of the long transactions (dialog 133): created once at start-up, hidden
// between transactions, deaf to Escape and to its close box. The transactions run on this
// thread, so every step repaints the dialog and lets the desktop's non-input events through;
// clicks and keys wait, so no second command can start meanwhile.
class ProgressDialog final : public BarDialog, public Progress {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void SetRange(uint16_t maximum) override;
    void SetStep(int step) override;
    void SetPos(int position) override;
    void StepIt() override;
    void SetText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void KeepAnswering();

    int step_ = 10;
};

} // namespace kvw::ui
