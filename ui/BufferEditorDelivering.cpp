/*
 * Supplies the template and window flags for a small bar dialog and shows it without waiting for
 * the event loop.
 */
#include "ui/BufferEditorDelivering.h"

#include <array>

#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

constexpr int kDeliveringBarId = 1031;

constexpr std::array kControls156 {
    DialogItem { DialogItemKind::ProgressBar, kDeliveringBarId, "", 20, 20, 146, 10 },
};

constexpr DialogTemplate kDialog156 { .caption = "Dialog", .width = 187, .height = 75, .items = kControls156 };

} // namespace

BufferEditorDelivering::BufferEditorDelivering(QWidget* parent)
    : BarDialog(kDialog156, kDeliveringBarId,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint, parent)
{
    setObjectName(QStringLiteral("BufferEditorDelivering"));
    move(250, 250);
}

void BufferEditorDelivering::ShowNow()
{
    show();
    raise();
    // show() and raise() leave painting to the event loop; repaint() paints before it returns, so
    // the window has content while the caller keeps the thread.
    repaint();
}

} // namespace kvw::ui
