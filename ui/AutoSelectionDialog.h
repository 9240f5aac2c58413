#pragma once

#include <cstdint>

#include "ui/TemplateDialog.h"

namespace kvw::ui {

// Dialog 138, "Auto Selection": one check box per operation of the auto run.
class AutoSelectionDialog final : public TemplateDialog {
    Q_OBJECT

public:
    // operationSet: the document's autoFunction, whose bits check the boxes.
    explicit AutoSelectionDialog(int32_t operationSet, QWidget* parent = nullptr);

    // The set the boxes show: only the five operations' bits.
    int32_t ChosenSet() const;
};

} // namespace kvw::ui
