#pragma once

#include <cstdint>

#include "ui/TemplateDialog.h"

namespace kvw::ui {

// Dialog 138, "Auto Selection": one check box per operation of the auto run, and below them
// "Compare", which is no bit of the set.
class AutoSelectionDialog final : public TemplateDialog {
    Q_OBJECT

public:
    // operationSet: the document's autoFunction, whose bits check the five boxes;
    // compareChosen checks "Compare".
    AutoSelectionDialog(int32_t operationSet, bool compareChosen, QWidget* parent = nullptr);

    // The set the boxes show: only the five operations' bits.
    int32_t ChosenSet() const;
    bool CompareChosen() const;
};

} // namespace kvw::ui
