#pragma once

#include <QPushButton>

#include "platform/Progress.h"
#include "ui/BarDialog.h"

namespace kvw::ui {

// The progress display of the long transactions (dialog 133): created once at start-up, hidden
// between transactions, deaf to Escape and to its close box. The transactions run on the
// worker thread and tell the dialog through the event queue. Its Cancel button asks the
// running command to stop; it stays disabled where the command no longer allows it. Shown by a
// transaction, it stays until the whole command has ended: a transaction that is done with its
// blocks leaves it saying what the command waits for.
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
    void AllowCancel(bool allowed) override;

    // The command's span on the GUI thread: between the two, Hide only tells the wait.
    void BeginCommand();
    void EndCommand();

    QPushButton& cancelButton() const { return *cancelButton_; }
    static constexpr const char* kWaitingText = "waiting for the Writer's result";

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void KeepAnswering(bool queued);

    int step_ = 10;
    bool inCommand_ = false;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace kvw::ui
