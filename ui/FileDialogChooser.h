#pragma once

#include <QFileDialog>
#include <memory>

#include "ui/FileChooser.h"

namespace kvw::ui {

// The desktop's file dialogs. The binary filter comes first for target files, the HEX filter for
// firmware files, so each is the default of its dialog.
class FileDialogChooser final : public FileChooser {
public:
    std::optional<std::string> ChooseFileToOpen(QWidget* parent) override;
    std::optional<std::string> ChooseFileToSave(QWidget* parent, const std::string& defaultName) override;
    std::optional<std::string> ChooseFirmwareFile(QWidget* parent) override;
    std::optional<std::string> ChooseJobFile(QWidget* parent) override;

    // The dialogs, not yet shown.
    static std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent);
    static std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const std::string& defaultName);
    static std::unique_ptr<QFileDialog> MakeFirmwareDialog(QWidget* parent);
    static std::unique_ptr<QFileDialog> MakeJobDialog(QWidget* parent);
};

} // namespace kvw::ui
