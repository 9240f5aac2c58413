/*
 * Builds a dialog's controls from a template and wires its OK and Cancel buttons, where the
 * template has them, to accept and reject; showing it puts the focus in its first edit.
 */
#include "ui/TemplateDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/DialogTemplate.h"

namespace kvw::ui {

TemplateDialog::TemplateDialog(const DialogTemplate& layout, const QString& objectName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The buttons looked up below exist only once the template has been built into this dialog.
    controls_ = layout.Build(*this);
    if (auto* ok = control<QPushButton>(kOkId))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* cancel = control<QPushButton>(kCancelId))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The first edit gets the focus with its text selected, so that typing replaces the text.
void TemplateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (auto* edit = findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        edit->setFocus();
        edit->selectAll();
    }
}

} // namespace kvw::ui
