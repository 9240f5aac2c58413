#pragma once

#include <string>

#include "catalog/Catalog.h"
#include "ui/TemplateDialog.h"

class QLabel;
class QListWidget;

namespace kvw {
class Prompts;
}

namespace kvw::ui {

// Dialog 134, "Select Target IC": the chips of the catalogue, sorted, and the information file
// of the one selected. The list is built when the dialog opens; its warnings go to prompts.
class SelectIcDialog final : public TemplateDialog {
    Q_OBJECT

public:
    // folders: where the catalogue and the chips' information files lie.
    SelectIcDialog(ProgramFolders folders, Prompts& prompts, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // After OK: whether an entry was selected, which one, and its information.
    bool hasSelection() const { return hasSelection_; }
    const std::string& selectedName() const { return selectedName_; }
    const DeviceInformation& information() const { return information_; }

    QListWidget& list() const { return *list_; }
    QString InformationText() const;

private:
    void FillList();
    void ShowSelectedChip();

    ProgramFolders folders_;
    Prompts& prompts_;
    QListWidget* list_ = nullptr;
    QLabel* informationText_ = nullptr;
    bool listFilled_ = false;
    bool hasSelection_ = false;
    std::string selectedName_;
    DeviceInformation information_;
};

} // namespace kvw::ui
