#include "ui/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <array>

#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

constexpr int kProgressBarId = 1000;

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
}

void ProgressDialog::SetRange(uint16_t maximum)
{
    progressBar().setRange(0, maximum);
}

void ProgressDialog::SetStep(int step)
{
    step_ = step;
}

void ProgressDialog::SetPos(int position)
{
    progressBar().setValue(std::clamp(position, progressBar().minimum(), progressBar().maximum()));
}

void ProgressDialog::StepIt()
{
    // Past the end the bar starts over from the beginning, as the native control does.
    int next = progressBar().value() + step_;
    if (next > progressBar().maximum())
        next = progressBar().minimum();
    progressBar().setValue(next);
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    KeepAnswering();
}

void ProgressDialog::SetText(const std::string& text)
{
    statusText().setText(FromAnsi(text));
}

void ProgressDialog::Show()
{
    show();
    KeepAnswering();
}

void ProgressDialog::Hide()
{
    hide();
}

void ProgressDialog::BeginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ProgressDialog::EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void ProgressDialog::KeepAnswering()
{
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kvw::ui
