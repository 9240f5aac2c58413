/*
 * Asks the user for files through Qt's file dialogs. Each Choose method has the matching Make
 * method set up a dialog without showing it, then passes it to ChosenPath, which runs it and
 * converts the answer. A dialog serves one question and is destroyed before the Choose method
 * returns.
 */
#include "ui/FileDialogChooser.h"

#include <QFile>

#include "files/ChosenFile.h"
#include "job/JobFile.h"

namespace kvw::ui {
namespace {

const QString kBinaryFilter = QStringLiteral("BIN files (*.bin)");
const QString kHexFilter = QStringLiteral("HEX files (*.hex)");

// The formats read beside binary and Intel HEX, after their two filters.
QStringList OtherFormatFilters()
{
    QStringList filters;
    for (const FileFormat& format : kFileFormats) {
        // These two have filters of their own, which the callers put first; listing them here
        // would offer them twice.
        if (format.kind == FileKind::Binary || format.kind == FileKind::IntelHex)
            continue;
        // Each dot gains an asterisk, so endings written ".abc .def" become "*.abc *.def", the
        // space-separated form Qt's filters take. An ending with a second dot inside would gain a
        // second asterisk.
        QString patterns = QString::fromLatin1(format.endings).replace(QStringLiteral("."), QStringLiteral("*."));
        filters << QStringLiteral("%1 files (%2)").arg(QString::fromLatin1(format.name), patterns);
    }
    return filters;
}

// The list must not be empty, as its first filter is preselected; the order the caller gives
// therefore decides the default.
std::unique_ptr<QFileDialog> MakeDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    return dialog;
}

std::optional<std::string> ChosenPath(QFileDialog& dialog)
{
    // exec blocks the caller until the dialog closes, while its own event loop keeps the window
    // answering. Cancelling and an empty selection both give no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

} // namespace

std::unique_ptr<QFileDialog> FileDialogChooser::MakeOpenDialog(QWidget* parent)
{
    auto dialog
        = MakeDialog(parent, QFileDialog::AcceptOpen, QStringList { kBinaryFilter, kHexFilter } + OtherFormatFilters());
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QFileDialog> FileDialogChooser::MakeSaveDialog(QWidget* parent, const std::string& defaultName)
{
    // No default suffix: a name typed without an extension is used as typed. Qt asks before it
    // overwrites a file.
    auto dialog = MakeDialog(parent, QFileDialog::AcceptSave, { kBinaryFilter });
    // AnyFile accepts a name that does not exist yet, which a save needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    // An empty name leaves the choice entirely to the user; a given one is read as UTF-8.
    if (!defaultName.empty())
        dialog->selectFile(QString::fromStdString(defaultName));
    return dialog;
}

std::unique_ptr<QFileDialog> FileDialogChooser::MakeFirmwareDialog(QWidget* parent)
{
    // The filters are those of the open dialog with HEX ahead of BIN, so HEX is preselected here.
    auto dialog
        = MakeDialog(parent, QFileDialog::AcceptOpen, QStringList { kHexFilter, kBinaryFilter } + OtherFormatFilters());
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QFileDialog> FileDialogChooser::MakeJobDialog(QWidget* parent)
{
    // The pattern adds no dot of its own before kJobExtension.
    auto dialog = MakeDialog(parent, QFileDialog::AcceptOpen,
        { QStringLiteral("Production jobs (*%1)").arg(QString::fromLatin1(job::kJobExtension)) });
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::optional<std::string> FileDialogChooser::ChooseFileToOpen(QWidget* parent)
{
    // The temporary dialog lives until the whole expression is done, so it is still there when
    // ChosenPath reads the selection.
    return ChosenPath(*MakeOpenDialog(parent));
}

std::optional<std::string> FileDialogChooser::ChooseFileToSave(QWidget* parent, const std::string& defaultName)
{
    return ChosenPath(*MakeSaveDialog(parent, defaultName));
}

std::optional<std::string> FileDialogChooser::ChooseFirmwareFile(QWidget* parent)
{
    return ChosenPath(*MakeFirmwareDialog(parent));
}

std::optional<std::string> FileDialogChooser::ChooseJobFile(QWidget* parent)
{
    return ChosenPath(*MakeJobDialog(parent));
}

} // namespace kvw::ui
