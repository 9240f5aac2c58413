#include "ui/ProductionCommands.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <iterator>

#include "app/WriterApp.h"
#include "doc/SysDoc.h"
#include "platform/Prompts.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionRecorder.h"
#include "production/RecordedCommandRunner.h"
#include "production/StoreSecrets.h"
#include "ui/DeviceView.h"
#include "ui/ProductionReportWindow.h"
#include "ui/SerialNumberDialog.h"

namespace kvw::ui {
namespace {

using enum CommandId;

struct ChipCommand {
    CommandId command;
    Operation operation;
};

constexpr ChipCommand kChipCommands[] = {
    { EraseMcu, Operation::Erase },
    { ProgramMcu, Operation::Program },
    { CheckMcuClear, Operation::BlankCheck },
    { CheckMcuData, Operation::Verify },
    { ProtectMcuCode, Operation::Security },
    { SendCodeToWriter, Operation::Transfer },
    { ReadMcu, Operation::Read },
};

const ChipCommand* FindChipCommand(CommandId command)
{
    auto chip = std::find_if(std::begin(kChipCommands), std::end(kChipCommands),
        [command](const ChipCommand& entry) { return entry.command == command; });
    return chip == std::end(kChipCommands) ? nullptr : &*chip;
}

} // namespace

ProductionCommands::ProductionCommands(const ProgramFolders& folders, WriterApp& app, Clock& clock, FileChooser& files,
    Prompts& prompts, DeviceView& panel, QWidget& owner, WorkerRuns worker)
    : dataFolder_(folders.data)
    , settingsFolder_(folders.settings)
    , app_(app)
    , clock_(clock)
    , files_(files)
    , prompts_(prompts)
    , panel_(panel)
    , owner_(owner)
    , worker_(std::move(worker))
    , settings_(production::ReadProductionSettings(settingsFolder_))
{
    (void)OpenStore(settings_);
}

ProductionCommands::~ProductionCommands()
{
    delete report_.data();
}

ProductionReportWindow* ProductionCommands::reportWindow() const
{
    return report_;
}

bool ProductionCommands::OpenStore(const production::ProductionSettings& settings)
{
    return worker_.run(
        [this, settings] {
            recorder_.reset();
            store_ = nullptr;
            database_ = std::make_unique<production::ProductionDatabase>(dataFolder_, settings.store);
            // Rows kept while the line's server was away go first.
            database_->SendWaitingSoon();
            store_ = &database_->store();
            recorder_ = std::make_unique<production::ProductionRecorder>(
                app_, *store_, clock_, production::StationName(), [] { return std::chrono::system_clock::now(); });
            recorder_->SetSerial(settings.serial);
            FindNextSerial(settings.serial);
        },
        [this] { panel_.SetSerialText(nextSerial_); });
}

bool ProductionCommands::Records(CommandId command) const
{
    return command == AutoRunFunctions || command == CompareMcu || FindChipCommand(command) != nullptr;
}

production::RecordedRun ProductionCommands::RunRecorded(CommandId command)
{
    if (const ChipCommand* chip = FindChipCommand(command))
        return Recorded(recorder_->RunOperation(chip->operation));
    if (command == CompareMcu)
        return Recorded(recorder_->RunCompare());
    return Recorded(recorder_->RunAuto());
}

production::RecordedRun ProductionCommands::Recorded(production::RecordedRun run)
{
    FindNextSerial(recorder_->serial());
    waitingWarning_ = QString::fromStdString(database_->WaitingWarning());
    return run;
}

void ProductionCommands::ShowRecorded(const production::RecordedRun& run)
{
    // A series new in the store shows, so a store lost and started again cannot restart the
    // numbers unseen.
    // Rows that wait for the line's server show after every run until they are sent.
    QString said = run.notice.empty() ? waitingWarning_ : QString::fromStdString(run.notice);
    if (auto* window = qobject_cast<QMainWindow*>(&owner_); window && !said.isEmpty())
        window->statusBar()->showMessage(said);
    Tell(run);
    panel_.SetSerialText(nextSerial_);
    if (report_)
        report_->Refresh();
}

bool ProductionCommands::Run(CommandId command)
{
    if (command == SerialNumber) {
        OnSerialNumber();
        return true;
    }
    if (command == ProductionReport) {
        OnProductionReport();
        return true;
    }
    return false;
}

void ProductionCommands::Tell(const production::RecordedRun& run)
{
    if (run.problem.empty())
        return;
    std::string text = run.ran ? run.problem : "The chip was not programmed: " + run.problem;
    prompts_.Show({ text, kCaptionWriter, MessageIcon::Warning });
}

void ProductionCommands::FindNextSerial(const std::optional<production::SerialSetting>& serial)
{
    if (!serial) {
        nextSerial_.clear();
        return;
    }
    auto next = store_->NextSerial(production::SeriesOf(*serial, app_.doc().settings->deviceName));
    nextSerial_ = next.ok() ? QStringLiteral("next %1").arg(next.value())
                            : QStringLiteral("none: %1").arg(QString::fromStdString(next.error()));
}

CommandRunnerFactory ProductionCommands::GangRecording()
{
    if (!store_)
        return {};
    return [store = store_, &clock = clock_, serial = settings_.serial, station = production::StationName()](
               WriterApp& app) {
        return std::make_unique<production::RecordedCommandRunner>(app, *store, clock, station, serial);
    };
}

void ProductionCommands::SaveSettings()
{
    if (!production::WriteProductionSettings(settingsFolder_, settings_))
        prompts_.Show({ std::string(production::kSettingsFileName)
                + " could not be written; the setting holds until "
                  "the program ends.",
            kCaptionWriter, MessageIcon::Warning });
}

void ProductionCommands::OnSerialNumber()
{
    SerialNumberDialog dialog(settings_.serial, &owner_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::optional<production::SerialSetting> chosen = dialog.setting();
    (void)worker_.run(
        [this, chosen] {
            recorder_->SetSerial(chosen);
            FindNextSerial(chosen);
        },
        [this, chosen] {
            settings_.serial = chosen;
            SaveSettings();
            panel_.SetSerialText(nextSerial_);
        });
}

void ProductionCommands::OnProductionReport()
{
    if (!report_) {
        report_ = new ProductionReportWindow(
            production::ShownConnection(settings_.store),
            [this](const production::RowFilter& filter) { return ReadRows(filter); },
            [this](const std::string& connection) { ChangeStore(connection); }, files_, &owner_);
    }
    report_->show();
    report_->raise();
    report_->activateWindow();
}

void ProductionCommands::ChangeStore(const std::string& connection)
{
    // The field shows the connection with its password hidden: unchanged, it stays as it is.
    if (connection == production::ShownConnection(settings_.store))
        return;
    production::ProductionSettings changed = settings_;
    changed.store = connection;
    if (!OpenStore(changed))
        return;
    settings_ = changed;
    SaveSettings();
}

ProductionCommands::Rows ProductionCommands::ReadRows(const production::RowFilter& filter)
{
    auto rows = Rows::Failure("the record cannot be read while the production window's Writers run");
    (void)worker_.runAndWait([&] { rows = store_->Rows(filter); });
    return rows;
}

} // namespace kvw::ui
