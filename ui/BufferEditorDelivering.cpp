#include "ui/BufferEditorDelivering.h"

#include <QLabel>
#include <QProgressBar>
#include <array>

#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

constexpr int kProgressBarId = 1031;

constexpr std::array kControls156 {
    DialogItem { DialogItemKind::ProgressBar, kProgressBarId, "", 20, 20, 146, 10 },
};

constexpr DialogTemplate kDialog156 { .caption = "Dialog", .width = 187, .height = 75, .items = kControls156 };

// The status text is placed in client pixels, not dialog units.
const QRect kStatusTextRect(QPoint(20, 80), QPoint(400 - 1, 200 - 1));

} // namespace

BufferEditorDelivering::BufferEditorDelivering(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BufferEditorDelivering"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    progressBar_ = static_cast<QProgressBar*>(kDialog156.Build(*this).value(kProgressBarId));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    statusText_ = new QLabel(QStringLiteral("Delivering"), this);
    statusText_->setGeometry(kStatusTextRect);
    statusText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    move(250, 250);
}

void BufferEditorDelivering::ShowNow()
{
    show();
    raise();
    repaint();
}

void BufferEditorDelivering::reject()
{
}

} // namespace kvw::ui
