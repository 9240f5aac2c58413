#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kvw::ui {

struct DialogTemplate;

// A progress bar above a status text that starts as "Delivering", laid out from a dialog
// template, the text placed in client pixels: the transactions' progress dialog and the buffer
// editor's Delivering window. Escape does not close it.
class BarDialog : public QDialog {
    Q_OBJECT

public:
    BarDialog(const DialogTemplate& dialogTemplate, int progressBarId, Qt::WindowFlags flags, QWidget* parent);

    QProgressBar& progressBar() const { return *progressBar_; }
    QLabel& statusText() const { return *statusText_; }

public slots:
    void reject() override;

private:
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusText_ = nullptr;
};

} // namespace kvw::ui
