#pragma once

#include <QDialog>
#include <QHash>

namespace kvw::ui {

struct DialogTemplate;

// A modal dialog laid out by its template, with a title bar and a close box; its OK (1) and
// Cancel (2) buttons accept and reject it.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplate& layout, const QString& objectName, QWidget* parent);

    // The control with this id in the template, as the kind the template made it.
    template <typename Control> Control* control(int id) const { return qobject_cast<Control*>(controls_.value(id)); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QHash<int, QWidget*> controls_;
};

} // namespace kvw::ui
