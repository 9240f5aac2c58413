/*
 * Messages and questions become modal boxes that run until they are answered. The Make methods
 * build a box without showing it; Show and Confirm build one the same way and execute it.
 */
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QPushButton>

#include "ui/AnsiText.h"

namespace kvw::ui {
namespace {

QMessageBox::Icon IconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> MessageBoxPrompts::MakeBox(
    const Message& message, QMessageBox::StandardButtons buttons) const
{
    // A message shown while a dialog is open belongs to that dialog.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : owner_.data();
    // The owner may be null, before SetOwner or after the window is gone; the box then has no
    // parent.
    auto box = std::make_unique<QMessageBox>(
        IconOf(message.icon), FromAnsi(message.caption), FromAnsi(message.text), buttons, owner);
    // Without this, Qt could take a text with angle brackets in it for rich text and hide parts of
    // it.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBoxPrompts::Show(const Message& message)
{
    MakeBox(message, QMessageBox::Ok)->exec();
}

std::unique_ptr<QMessageBox> MessageBoxPrompts::MakeQuestion(const Message& message) const
{
    if (message.confirmButton.empty())
        return MakeBox(message, QMessageBox::Ok | QMessageBox::Cancel);
    auto box = MakeBox(message, QMessageBox::NoButton);
    box->addButton(FromAnsi(message.confirmButton), QMessageBox::AcceptRole);
    QPushButton* decline = box->addButton(FromAnsi(message.declineButton), QMessageBox::RejectRole);
    // Enter, Escape and closing the box all decline, so a question with its own answers is
    // confirmed only by choosing that button.
    box->setDefaultButton(decline);
    box->setEscapeButton(decline);
    return box;
}

bool MessageBoxPrompts::Confirm(const Message& message)
{
    auto box = MakeQuestion(message);
    box->exec();
    // OK has the accept role as well, so one test serves both kinds of question.
    return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

} // namespace kvw::ui
