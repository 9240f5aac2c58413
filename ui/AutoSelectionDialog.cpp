/*
 * Turns a set of operation bits into check boxes and back. The table of boxes pairs each control
 * id with its bit; the constructor reads it to set the boxes and ChosenSet reads it again to
 * rebuild the number, so the two directions cannot drift apart. Compare travels beside the set as
 * a separate bool.
 */
#include "ui/AutoSelectionDialog.h"

#include <QCheckBox>
#include <array>

#include "ui/DialogTemplate.h"

namespace kvw::ui {
namespace {

using enum DialogItemKind;

constexpr int kProgramId = 1010;
constexpr int kChipEraseId = 1011;
constexpr int kVerifyId = 1012;
constexpr int kBlankCheckId = 1013;
constexpr int kSecurityId = 1014;
constexpr int kCompareId = 1038;

struct OperationBox {
    int id;
    int32_t bit; // in autoFunction
};

// Each bit must be a distinct power of two. A set of 13 is 8 + 4 + 1 and so checks Verify,
// Program+Boot and Chip Erase.
constexpr OperationBox kBoxes[] = {
    { kChipEraseId, 1 },
    { kBlankCheckId, 2 },
    { kProgramId, 4 },
    { kVerifyId, 8 },
    { kSecurityId, 16 },
};

constexpr std::array kControls138 {
    DialogItem { GroupBox, kNoControlId, "Select Menu", 25, 10, 85, 140 },
    DialogItem { CheckBox, kChipEraseId, "Chip Erase", 35, 30, 52, 10 },
    DialogItem { CheckBox, kBlankCheckId, "Blank Check", 35, 50, 56, 10 },
    DialogItem { CheckBox, kProgramId, "Program+Boot", 35, 70, 63, 10 },
    DialogItem { CheckBox, kVerifyId, "Verify", 35, 90, 35, 10 },
    DialogItem { CheckBox, kSecurityId, "Security", 35, 110, 43, 10 },
    // Ours, below the five: the box and everything under it moved down by one row.
    DialogItem { CheckBox, kCompareId, "Compare", 35, 130, 45, 10 },
    DialogItem { DefaultButton, 1, "OK", 25, 170, 40, 10 },
    DialogItem { Button, 2, "Cancel", 70, 170, 40, 10 },
};

constexpr DialogTemplate kDialog138 {
    .caption = "Auto Selection",
    .width = 139,
    .height = 195,
    .items = kControls138,
};

} // namespace

AutoSelectionDialog::AutoSelectionDialog(int32_t operationSet, bool compareChosen, QWidget* parent)
    : TemplateDialog(kDialog138, QStringLiteral("AutoSelectionDialog"), parent)
{
    for (const OperationBox& box : kBoxes)
        control<QCheckBox>(box.id)->setChecked((operationSet & box.bit) != 0);
    control<QCheckBox>(kCompareId)->setChecked(compareChosen);
}

int32_t AutoSelectionDialog::ChosenSet() const
{
    // Starts from zero, so bits without a box are dropped: a set of 37 (32 + 4 + 1) comes back as
    // 5 when the user changes nothing.
    int32_t set = 0;
    for (const OperationBox& box : kBoxes)
        if (control<QCheckBox>(box.id)->isChecked())
            set |= box.bit;
    return set;
}

bool AutoSelectionDialog::CompareChosen() const
{
    return control<QCheckBox>(kCompareId)->isChecked();
}

} // namespace kvw::ui
