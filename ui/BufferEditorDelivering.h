#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kvw::ui {

// The small "Delivering" window (dialog 156) that shows while a buffer editor opens, at 250, 250
// on top. Nothing moves its bar; Escape does not close it.
class BufferEditorDelivering final : public QDialog {
    Q_OBJECT

public:
    explicit BufferEditorDelivering(QWidget* parent);

    // Shown and painted at once: the editor opens on this thread without returning in between.
    void ShowNow();

    QProgressBar& progressBar() const { return *progressBar_; }
    QLabel& statusText() const { return *statusText_; }

public slots:
    void reject() override;

private:
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusText_ = nullptr;
};

} // namespace kvw::ui
