#pragma once

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "platform/Prompts.h"

namespace kvw::ui {

// The core's messages as message boxes, over the open dialog or else over the main window once
// there is one.
class MessageBoxPrompts final : public Prompts {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void Show(const Message& message) override;
    bool Confirm(const Message& message) override;

    // The box for a message, not yet shown: caption, icon, text and buttons.
    std::unique_ptr<QMessageBox> MakeBox(const Message& message, QMessageBox::StandardButtons buttons) const;
    // The box of a question: OK and Cancel, or the message's own answers.
    std::unique_ptr<QMessageBox> MakeQuestion(const Message& message) const;

private:
    QPointer<QWidget> owner_;
};

} // namespace kvw::ui
