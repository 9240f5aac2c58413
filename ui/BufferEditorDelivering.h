#pragma once

#include "ui/BarDialog.h"

namespace kvw::ui {

// The small "Delivering" window (dialog 156) that shows while a buffer editor opens, at 250, 250
// on top. Nothing moves its bar; Escape does not close it.
class BufferEditorDelivering final : public BarDialog {
    Q_OBJECT

public:
    explicit BufferEditorDelivering(QWidget* parent);

    // Shown and painted at once: the editor opens on this thread without returning in between.
    void ShowNow();
};

} // namespace kvw::ui
