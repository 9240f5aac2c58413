#include "ui/DialogCommands.h"

#include <algorithm>

#include "catalog/TargetSelection.h"
#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "ops/AutoRun.h"
#include "ops/CompareCommand.h"
#include "ops/OperationCommand.h"
#include "ops/UpdateIsp.h"
#include "platform/OutOfMemory.h"
#include "ui/AutoSelectionDialog.h"
#include "ui/BufferEditorFrame.h"
#include "ui/ConfigSettingDialog.h"
#include "ui/FileChooser.h"
#include "ui/GuiThread.h"
#include "ui/LoadBufferDialog.h"
#include "ui/SelectIcDialog.h"

namespace kvw::ui {
namespace {

struct DialogCommand {
    CommandId command;
    void (DialogCommands::*run)();
};

constexpr DialogCommand kDialogCommands[] = {
    { CommandId::FileOpen, &DialogCommands::OnFileOpen },
    { CommandId::FileNew, &DialogCommands::OnFileNew },
    { CommandId::SaveBufferData, &DialogCommands::OnSaveBufferData },
    { CommandId::SelectIc, &DialogCommands::OnSelectIc },
    { CommandId::EditAuto, &DialogCommands::OnEditAuto },
    { CommandId::BookSectorSetting, &DialogCommands::OnBookSectorSetting },
    { CommandId::UpdateIsp, &DialogCommands::OnUpdateIsp },
    { CommandId::EditBuffer, &DialogCommands::OnEditBuffer },
};

} // namespace

DialogCommands::DialogCommands(SysDoc& document, WriterEngine& engine, const CompareRecord& compare, FileChooser& files,
    Prompts& prompts, QWidget& owner, ExchangeRunner runExchange)
    : document_(document)
    , engine_(engine)
    , compare_(compare)
    , files_(files)
    , prompts_(prompts)
    , owner_(owner)
    , runExchange_(std::move(runExchange))
{
}

bool DialogCommands::Run(CommandId command)
{
    const auto* found = std::ranges::find(kDialogCommands, command, &DialogCommand::command);
    if (found == std::end(kDialogCommands))
        return false;
    (this->*found->run)();
    return true;
}

// Cancel in the load dialog loads nothing and changes nothing, as Cancel in the file dialog does.
void DialogCommands::OnFileOpen()
{
    if (!document_.CheckBufferImage())
        return;
    auto path = files_.ChooseFileToOpen(&owner_);
    if (!path)
        return;
    LoadBufferDialog dialog(*path, &owner_);
    if (dialog.exec() == QDialog::Accepted
        && OpenIntoBuffer(document_, dialog.Request(), prompts_) == OpenResult::Loaded && imageLoaded)
        imageLoaded(*path);
}

void DialogCommands::OnFileNew()
{
    if (NewBuffer(document_) && imageLoaded)
        imageLoaded("");
}

void DialogCommands::OnSaveBufferData()
{
    if (!document_.CheckBufferImage())
        return;
    if (auto path = files_.ChooseFileToSave(&owner_, {}))
        SaveBufferData(document_, *path, prompts_);
}

// OK with no entry selected leaves no chip selected: the name and information are emptied, while
// deviceSize keeps the buffer's size.
void DialogCommands::OnSelectIc()
{
    SelectIcDialog dialog(document_.folders, prompts_, &owner_);
    if (dialog.exec() == QDialog::Accepted) {
        if (dialog.hasSelection()) {
            ConfirmTarget(document_, dialog.selectedName(), dialog.information(), prompts_);
        } else {
            document_.settings.Edit([](SettingValues& values) {
                values.deviceName.clear();
                values.deviceInformation.clear();
            });
        }
    }
}

void DialogCommands::OnEditAuto()
{
    if (IsSkippedChip(document_.settings->deviceName))
        return;
    AutoSelectionDialog dialog(
        document_.settings->autoFunction, document_.settings->ownSettings.compareInAutoRun, &owner_);
    bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed) {
        bool compare = dialog.CompareChosen();
        document_.settings.Edit([compare](SettingValues& values) { values.ownSettings.compareInAutoRun = compare; });
    }
    ApplyAutoSelection(document_, confirmed, dialog.ChosenSet());
}

void DialogCommands::OnBookSectorSetting()
{
    if (IsSkippedChip(document_.settings->deviceName))
        return;
    ConfigSettingDialog dialog(
        document_.settings->deviceName, document_.settings->deviceFuseSize, engine_, &owner_, runExchange_);
    if (dialog.exec() == QDialog::Accepted) {
        int32_t configValue = dialog.selectedN();
        document_.settings.Edit([configValue](SettingValues& values) { values.deviceFuseSize = configValue; });
    }
}

// The firmware file dialog opens only after the user has agreed to the update.
void DialogCommands::OnUpdateIsp()
{
    // The update runs on the worker; its file dialog opens on the GUI thread.
    // The log and the update's messages tell the outcome.
    (void)kvw::OnUpdateIsp(document_, engine_, [this] {
        std::optional<std::string> path;
        RunOnGuiThreadAndWait(&owner_, [&] { path = files_.ChooseFirmwareFile(&owner_); });
        return path;
    });
}

// Each use opens a further editor on its own copy; those opened before stay open. A chip image
// read for another chip size stands beside nothing.
void DialogCommands::OnEditBuffer()
{
    if (!document_.CheckBufferImage())
        return;
    std::span<const uint8_t> chipImage = compare_.chipImage;
    if (chipImage.size() != document_.settings->deviceSize)
        chipImage = {};
    OrWhenOutOfMemory(prompts_, false, [this, chipImage] {
        BufferEditorFrame::Open(
            document_.buffer.File(), document_.settings->deviceSize, chipImage, files_, prompts_, &owner_);
        return true;
    });
}

} // namespace kvw::ui
