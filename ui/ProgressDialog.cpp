/*
 * Shows a command's progress in a small dialog that a worker thread may drive: calls that touch
 * the bar, text or cursor go through RunOnGuiThread. Between BeginCommand and EndCommand, Hide
 * leaves the dialog up with a waiting text, so that it stays in place across several transactions.
 * Cancel only emits a signal; ending the command is up to the receiver.
 */
#include "ui/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <array>

#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"
#include "ui/GuiThread.h"

namespace kvw::ui {
namespace {

constexpr int kProgressBarId = 1000;
constexpr int kCancelMargin = 8;

constexpr std::array kControls133 {
    DialogItem { DialogItemKind::ProgressBar, kProgressBarId, "", 20, 20, 146, 10 },
};

constexpr DialogTemplate kDialog133 { .caption = "Progress", .width = 187, .height = 76, .items = kControls133 };

} // namespace

ProgressDialog::ProgressDialog(QWidget* parent)
    : BarDialog(kDialog133, kProgressBarId,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint, parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // The button needs its final size before it is placed by its lower right corner: in a dialog
    // 300 wide, a button of 80 goes to x = 300 - 80 - 8 = 212.
    cancelButton_->adjustSize();
    cancelButton_->move(
        width() - cancelButton_->width() - kCancelMargin, height() - cancelButton_->height() - kCancelMargin);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // One press gives one signal; AllowCancel(true) arms the button again.
        cancelButton_->setEnabled(false);
        emit cancelRequested();
    });
}

void ProgressDialog::SetRange(uint16_t maximum)
{
    RunOnGuiThread(this, [this, maximum] { progressBar().setRange(0, maximum); });
}

void ProgressDialog::SetStep(int step)
{
    // Written on the GUI thread because StepIt reads it there.
    RunOnGuiThread(this, [this, step] { step_ = step; });
}

void ProgressDialog::SetPos(int position)
{
    RunOnGuiThread(this, [this, position] {
        // QProgressBar ignores a value outside its range, so without the clamp the bar would stand
        // still: in 0 to 100, 130 shows as 100.
        progressBar().setValue(std::clamp(position, progressBar().minimum(), progressBar().maximum()));
    });
}

void ProgressDialog::StepIt()
{
    // The thread is asked in the capture, which runs on the caller's side; inside the lambda the
    // answer would always be the GUI thread.
    RunOnGuiThread(this, [this, queued = !OnGuiThread()] {
        // Past the end the bar starts over from the beginning, as the native control does.
        int next = progressBar().value() + step_;
        // The excess is not carried over: with a maximum of 100 and steps of 30, 90 is followed by
        // 0, not 20.
        if (next > progressBar().maximum())
            next = progressBar().minimum();
        progressBar().setValue(next);
        KeepAnswering(queued);
    });
}

void ProgressDialog::SetText(const std::string& text)
{
    RunOnGuiThread(this, [this, shown = FromAnsi(text)] { statusText().setText(shown); });
}

void ProgressDialog::Show()
{
    RunOnGuiThread(this, [this, queued = !OnGuiThread()] {
        // Once per command: a later transaction of the same command leaves the focus where it is.
        if (isHidden()) {
            show();
            raise();
            activateWindow();
        }
        KeepAnswering(queued);
    });
}

void ProgressDialog::Hide()
{
    // Within a command a dialog not yet shown stays hidden.
    RunOnGuiThread(this, [this] {
        if (!inCommand_)
            hide();
        else if (isVisible())
            statusText().setText(QString::fromLatin1(kWaitingText));
    });
}

// Sets the flag directly, without RunOnGuiThread, so it belongs on the GUI thread, where Hide
// reads it.
void ProgressDialog::BeginCommand()
{
    inCommand_ = true;
}

// Also to be called on the GUI thread, as it hides the widget itself.
void ProgressDialog::EndCommand()
{
    inCommand_ = false;
    hide();
}

// Qt stacks override cursors, so each call needs its own EndWaitCursor.
void ProgressDialog::BeginWaitCursor()
{
    RunOnGuiThread(this, [] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void ProgressDialog::EndWaitCursor()
{
    RunOnGuiThread(this, [] { QApplication::restoreOverrideCursor(); });
}

void ProgressDialog::AllowCancel(bool allowed)
{
    RunOnGuiThread(this, [this, allowed] { cancelButton_->setEnabled(allowed); });
}

// The title bar's close button must not take the dialog away during a command. hide() sends no
// close event, so Hide and EndCommand still work.
void ProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

// Told from the worker, the event loop runs anyway; a transaction run on this thread (as some
// tests do) lets the desktop's non-input events through itself.
void ProgressDialog::KeepAnswering(bool queued)
{
    // Paints at once instead of waiting for the event loop, which may not turn until the
    // transaction is over. Input left out below stays queued, so a click on Cancel is delivered
    // later.
    repaint();
    if (!queued)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kvw::ui
