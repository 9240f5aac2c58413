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

// The status text is placed in client pixels, not dialog units.
const QRect kStatusTextRect(QPoint(20, 80), QPoint(400 - 1, 200 - 1));

} // namespace

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    progressBar_ = static_cast<QProgressBar*>(kDialog133.Build(*this).value(kProgressBarId));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    statusText_ = new QLabel(QStringLiteral("Delivering"), this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setGeometry(kStatusTextRect);
    statusText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusText_->setTextFormat(Qt::PlainText);
    statusText_->setWordWrap(true);
}

void ProgressDialog::SetRange(uint16_t maximum)
{
    progressBar_->setRange(0, maximum);
}

void ProgressDialog::SetStep(int step)
{
    step_ = step;
}

void ProgressDialog::SetPos(int position)
{
    progressBar_->setValue(std::clamp(position, progressBar_->minimum(), progressBar_->maximum()));
}

void ProgressDialog::StepIt()
{
    // Past the end the bar starts over from the beginning, as the native control does.
    int next = progressBar_->value() + step_;
    if (next > progressBar_->maximum())
        next = progressBar_->minimum();
    progressBar_->setValue(next);
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    KeepAnswering();
}

void ProgressDialog::SetText(const std::string& text)
{
    statusText_->setText(FromAnsi(text));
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

void ProgressDialog::reject()
{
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
