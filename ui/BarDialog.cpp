/*
 * Builds a modeless dialog from a template, picks the progress bar out of the built controls by
 * its id, and adds a status label.
 */
#include "ui/BarDialog.h"

#include <QLabel>
#include <QProgressBar>

#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

// QRect takes its bottom right corner as inclusive, hence the - 1: the text is 380 wide and 120
// high.
const QRect kStatusTextRect(QPoint(20, 80), QPoint(400 - 1, 200 - 1));

} // namespace

BarDialog::BarDialog(const DialogTemplate& dialogTemplate, int progressBarId, Qt::WindowFlags flags, QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(flags);
    setModal(false);
    // The cast is unchecked: progressBarId must name a ProgressBar item of the template.
    progressBar_ = static_cast<QProgressBar*>(dialogTemplate.Build(*this).value(progressBarId));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    statusText_ = new QLabel(QStringLiteral("Delivering"), this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setGeometry(kStatusTextRect);
    statusText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusText_->setTextFormat(Qt::PlainText);
    statusText_->setWordWrap(true);
}

void BarDialog::reject()
{
}

} // namespace kvw::ui
