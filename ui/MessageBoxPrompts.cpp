#include "ui/MessageBoxPrompts.h"

#include <QApplication>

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
    auto box = std::make_unique<QMessageBox>(
        IconOf(message.icon), FromAnsi(message.caption), FromAnsi(message.text), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBoxPrompts::Show(const Message& message)
{
    MakeBox(message, QMessageBox::Ok)->exec();
}

bool MessageBoxPrompts::Confirm(const Message& message)
{
    return MakeBox(message, QMessageBox::Ok | QMessageBox::Cancel)->exec() == QMessageBox::Ok;
}

} // namespace kvw::ui
