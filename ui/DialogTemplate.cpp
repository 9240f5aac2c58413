/*
 * Turns a table of dialog items into Qt widgets on a given parent. Build sets the font first,
 * since the scale from dialog units to pixels is measured from it, then creates and places the
 * controls one by one. Fitting a label's text and drawing a picture come after placing, as both
 * work from the control's pixel size. The parent widget owns the controls; the returned hash only
 * points to them.
 */
#include "ui/DialogTemplate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui/DialogUnits.h"
#include "ui/SvgIcon.h"

namespace kvw::ui {
namespace {

// Two lines of text take 16 dialog units.
bool IsOneLine(const DialogItem& item)
{
    // A height of 8 or 10 is one line; 16 or 30 lets the text wrap.
    return item.height < 16;
}

QLabel* MakeText(const DialogItem& item, Qt::Alignment alignment, QWidget& parent)
{
    auto* label = new QLabel(QString::fromUtf8(item.text), &parent);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(!IsOneLine(item)); // taller static texts break their lines at word boundaries
    // Without this QLabel would guess the format, and a text that looks like markup would be shown
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The fonts that stand in for the templates' own may be wider: a one-line label keeps all of
// its template text rather than losing the last word.
void FitTemplateText(const DialogItem& item, QWidget& control)
{
    // Right-aligned texts are left alone, since widening moves the right edge they line up on.
    // Only the text present during Build counts; one set later does not widen the label.
    auto* label = qobject_cast<QLabel*>(&control);
    if (!label || !IsOneLine(item) || item.kind != DialogItemKind::Text)
        return;
    int needed = label->fontMetrics().horizontalAdvance(label->text());
    if (needed > label->width())
        label->resize(needed, label->height());
}

void DrawPicture(const DialogItem& item, QWidget& control)
{
    if (item.kind == DialogItemKind::Picture)
        static_cast<QLabel&>(control).setPixmap(SvgIcon::Render(QString::fromUtf8(item.text), control.size()));
}

// Build uses the result without a null check, so each new DialogItemKind needs its own case here.
QWidget* MakeControl(const DialogItem& item, QWidget& parent)
{
    switch (item.kind) {
    case DialogItemKind::GroupBox: {
        auto* box = new QGroupBox(QString::fromUtf8(item.text), &parent);
        // Lowering puts the box beneath its siblings whatever its place in the table, so it does
        // not cover them or take their mouse clicks.
        box->lower(); // a group box only frames the controls that lie over it
        return box;
    }
    case DialogItemKind::Text:
        return MakeText(item, Qt::AlignLeft, parent);
    case DialogItemKind::RightText:
        return MakeText(item, Qt::AlignRight, parent);
    case DialogItemKind::Icon: {
        auto* icon = new QLabel(&parent);
        // The icon keeps 32 x 32 pixels whatever the item's own size; the alignment holds it in
        // the top left corner of a larger control.
        icon->setPixmap(SvgIcon::Render(QString::fromUtf8(item.text), QSize(32, 32)));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    case DialogItemKind::Picture:
        return new QLabel(&parent); // drawn once it has its size
    case DialogItemKind::DefaultButton: {
        auto* button = new QPushButton(QString::fromUtf8(item.text), &parent);
        button->setDefault(true);
        return button;
    }
    case DialogItemKind::Button:
        return new QPushButton(QString::fromUtf8(item.text), &parent);
    case DialogItemKind::CheckBox:
        return new QCheckBox(QString::fromUtf8(item.text), &parent);
    case DialogItemKind::RadioButton:
        return new QRadioButton(QString::fromUtf8(item.text), &parent);
    case DialogItemKind::Edit:
        return new QLineEdit(QString::fromUtf8(item.text), &parent);
    case DialogItemKind::ListBox:
        return new QListWidget(&parent);
    case DialogItemKind::ProgressBar: {
        auto* bar = new QProgressBar(&parent);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

QHash<int, QWidget*> DialogTemplate::Build(QWidget& dialog) const
{
    // The children inherit this font, so it has to be set before they are created and before the
    // units are measured.
    dialog.setFont(QFont(QString::fromUtf8(fontFamily), pointSize));
    if (caption)
        dialog.setWindowTitle(QString::fromUtf8(caption));
    DialogUnits units(dialog.font());
    dialog.setFixedSize(units.ToPixels(QSize(width, height)));

    QHash<int, QWidget*> controls;
    for (const DialogItem& item : items) {
        QWidget* control = MakeControl(item, dialog);
        // With a base width of 8 and a base height of 16, an item at 15, 25 sized 95 x 10 lands at
        // 30, 50 with 190 x 20 pixels.
        control->setGeometry(units.ToPixels(QRect(item.x, item.y, item.width, item.height)));
        FitTemplateText(item, *control);
        DrawPicture(item, *control);
        // Controls without an id stay out of the result. If two items shared an id, the later one
        // would replace the earlier in the hash.
        if (item.id != kNoControlId) {
            control->setObjectName(QStringLiteral("control%1").arg(item.id));
            controls.insert(item.id, control);
        }
    }
    return controls;
}

} // namespace kvw::ui
