/*
 * The dialog is built from a constant template, and its controls are found again by their ids. The
 * constructor fills in the file name and the starting choice; after OK, Request reads the controls
 * back into an OpenRequest. The addresses travel as the text typed, and nothing here parses them.
 */
#include "ui/LoadBufferDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "ui/AnsiText.h"
#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

// These ids tie the template's items to the lookups in the constructor and in Request, so both
// sides must use the same constant.
constexpr int kAddressId = 1023;
constexpr int kFileNameId = 1025;
constexpr int kAllZeroId = 1026;
constexpr int kAllFullId = 1027;
constexpr int kDontCareId = 1028;
// Ours beside the dialog's own: the file address that is chip address 0, empty for none.
constexpr int kBaseAddressId = 1040;

// Pairs a radio button with the fill it stands for; Request walks this table, so a new fill needs
// a row here and a button in the template.
struct FillOption {
    int id;
    BufferFill fill;
};

// Radio buttons that share a parent check one another off, so exactly one stays checked.
constexpr FillOption kFillOptions[] = {
    { kAllZeroId, BufferFill::AllZero },
    { kAllFullId, BufferFill::AllFull },
    { kDontCareId, BufferFill::DontCare },
};

// The numbers of an item are its left, top, width and height within the 200 by 148 dialog: the
// group box starts at 60 and ends at 118, below the last radio button's end at 111 and above the
// buttons at 126.
constexpr std::array kControls148 {
    DialogItem { Text, kNoControlId, "Target File Name:", 10, 10, 62, 8 },
    DialogItem { Text, kFileNameId, "", 76, 10, 114, 8 },
    DialogItem { Text, kNoControlId, "Form Buffer Address:", 10, 27, 70, 8 },
    DialogItem { Edit, kAddressId, "0x0000", 82, 25, 50, 12 },
    DialogItem { Text, kNoControlId, "H", 135, 27, 8, 8 },
    DialogItem { Text, kNoControlId, "Base address:", 10, 43, 70, 8 },
    DialogItem { Edit, kBaseAddressId, "", 82, 41, 50, 12 },
    DialogItem { Text, kNoControlId, "H", 135, 43, 8, 8 },
    DialogItem { GroupBox, kNoControlId, "Buffer Initial Data", 10, 60, 180, 58 },
    DialogItem { RadioButton, kAllZeroId, "All Zero (0x00h)", 20, 73, 90, 10 },
    DialogItem { RadioButton, kAllFullId, "All Full (0xFFh)", 20, 87, 90, 10 },
    DialogItem { RadioButton, kDontCareId, "Don't Care", 20, 101, 90, 10 },
    DialogItem { DefaultButton, 1, "OK", 40, 126, 50, 14 },
    DialogItem { Button, 2, "Cancel", 110, 126, 50, 14 },
};

constexpr DialogTemplate kDialog148 {
    .caption = "Load & Buffer Setting",
    .width = 200,
    .height = 148,
    .items = kControls148,
};

} // namespace

LoadBufferDialog::LoadBufferDialog(std::string path, QWidget* parent)
    : TemplateDialog(kDialog148, QStringLiteral("LoadBufferDialog"), parent)
    , path_(std::move(path))
{
    // The decoded path is for display only; path_ keeps the original bytes for opening the file.
    // The label has room for the name alone, so the whole path goes into the tool tip.
    QString shownPath = QFile::decodeName(QByteArray::fromStdString(path_));
    control<QLabel>(kFileNameId)->setText(QFileInfo(shownPath).fileName());
    control<QLabel>(kFileNameId)->setToolTip(shownPath);
    // One button must start checked, or Request would find no fill chosen.
    control<QRadioButton>(kAllFullId)->setChecked(true);
    control<QLineEdit>(kBaseAddressId)
        ->setToolTip(
            QStringLiteral("The file address that is chip address 0, for a file linked above the chip (such as "
                           "0x08000000); empty when the file's addresses are the chip's"));
}

OpenRequest LoadBufferDialog::Request() const
{
    OpenRequest request { .path = path_,
        .startAddressText = ToAnsi(control<QLineEdit>(kAddressId)->text()),
        .baseAddressText = ToAnsi(control<QLineEdit>(kBaseAddressId)->text()) };
    // With one button checked, one row of the table sets the fill.
    for (const FillOption& option : kFillOptions)
        if (control<QRadioButton>(option.id)->isChecked())
            request.fill = option.fill;
    return request;
}

} // namespace kvw::ui
