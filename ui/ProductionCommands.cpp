/*
 * Chip commands run through a recorder on the worker, and their results are told on the GUI thread
 * afterwards. The worker owns the store and the recorder and leaves the next number and the
 * waiting warning as texts; the GUI thread owns the settings and shows those texts once the
 * worker's part is done. Changes to the store or the serial number follow the same path: a first
 * function for the worker, a second for the window. The row origin is the exception: it can change
 * at any moment and has a lock.
 */
#include "ui/ProductionCommands.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include "app/WriterApp.h"
#include "document/SysDoc.h"
#include "platform/Prompts.h"
#include "production/ProductionRecorder.h"
#include "production/ProductionSetup.h"
#include "production/RecordedCommand.h"
#include "production/StoreSecrets.h"
#include "ui/DeviceView.h"
#include "ui/ProductionReportWindow.h"
#include "ui/SerialNumberDialog.h"

namespace kvw::ui {
namespace {

using enum CommandId;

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
    // The report's callbacks hold this object, so the window must go first. If its parent has
    // already deleted it, the pointer is null and nothing happens.
    delete report_.data();
}

ProductionReportWindow* ProductionCommands::reportWindow() const
{
    return report_;
}

bool ProductionCommands::OpenStore(const production::ProductionSettings& settings)
{
    // The settings are captured by value: the work runs later, when the caller's object may be
    // gone or changed.
    return worker_.run(
        [this, settings] {
            // The recorder comes from the setup, so it goes before it. Both go before the new
            // setup is made, so that two setups never exist at once, even when the same store is
            // opened again.
            recorder_.reset();
            production_.reset();
            production_ = std::make_unique<production::ProductionSetup>(dataFolder_, settings.store);
            recorder_ = production_->Recorder(app_, clock_, settings.serial);
            FindNextSerial(settings.serial);
        },
        [this] { panel_.SetSerialText(nextSerial_); });
}

production::RecordedRun ProductionCommands::RunRecorded(const CommandRow& command)
{
    // The origin is taken once, before the run, so a file or job opened meanwhile does not change
    // what this row names.
    recorder_->SetOrigin(Origin());
    return Recorded(production::RunRecorded(*recorder_, command));
}

production::RecordedRun ProductionCommands::Recorded(production::RecordedRun run)
{
    // Looked up after the run, since the run may have used up the number shown before.
    FindNextSerial(recorder_->serial());
    waitingWarning_ = QString::fromStdString(production_->WaitingWarning());
    return run;
}

void ProductionCommands::ShowRecorded(const production::RecordedRun& run)
{
    // A series new in the store shows, so a store lost and started again cannot restart the
    // numbers unseen.
    // Rows that wait for the line's server show after every run until they are sent.
    QString said = run.notice.empty() ? waitingWarning_ : QString::fromStdString(run.notice);
    // An owner that is not a main window has no status bar to write to. An empty text leaves the
    // last message standing.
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
    // A command that never ran has its reason in the outcome; one that ran and did not pass has it
    // in its row. A pass says nothing.
    if (!run.ran)
        prompts_.Show({ "The chip was not programmed: " + Reason(run.outcome), kCaptionWriter, MessageIcon::Warning });
    else if (!run.row.passed())
        prompts_.Show({ Reason(run.row), kCaptionWriter, MessageIcon::Warning });
}

void ProductionCommands::FindNextSerial(const std::optional<production::SerialSetting>& serial)
{
    // Without a serial setting the panel's line is empty and the store is not asked.
    if (!serial) {
        nextSerial_.clear();
        return;
    }
    auto next = production_->store().NextSerial(production::SeriesOf(*serial, app_.doc().settings->deviceName));
    // A value of 42 shows as "next 42". The failures are told apart because each calls for
    // something different from the operator.
    if (next.ok())
        nextSerial_ = QStringLiteral("next %1").arg(next.value());
    else if (next.kind() == production::StoreFailure::UsedUp)
        nextSerial_ = QStringLiteral("none: the serial numbers are used up");
    else if (next.kind() == production::StoreFailure::Unreachable)
        nextSerial_ = QStringLiteral("none: the production store cannot be reached");
    else // a series set otherwise, a damaged store: the words say what to do
        nextSerial_ = QStringLiteral("none: %1").arg(QString::fromStdString(next.text()));
}

CommandRunnerFactory ProductionCommands::GangRecording()
{
    if (!production_)
        return {};
    // Origin() gives a copy, so a later SetOrigin does not alter the one handed over here.
    return production_->GangRecording(clock_, settings_.serial, Origin());
}

void ProductionCommands::SetOrigin(production::RowOrigin origin)
{
    // The worker may be copying the origin at this moment; without the lock it could read a
    // half-moved one.
    std::lock_guard lock(originLock_);
    origin_ = std::move(origin);
}

production::RowOrigin ProductionCommands::Origin() const
{
    // The copy is made before the lock is released, so the caller needs no lock to use it.
    std::lock_guard lock(originLock_);
    return origin_;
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
    SerialNumberDialog dialog(
        settings_.serial, { app_.doc().settings->deviceName, app_.doc().settings->deviceSize }, &owner_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Taken out of the dialog now, because the dialog is gone when the worker gets to it.
    std::optional<production::SerialSetting> chosen = dialog.setting();
    (void)worker_.run(
        [this, chosen] {
            // The recorder belongs to the worker, so its setting changes there, between commands
            // and not during one.
            recorder_->SetSerial(chosen);
            FindNextSerial(chosen);
        },
        [this, chosen] {
            // The settings belong to the GUI thread, so they change and are saved in the second
            // function, after the recorder has the new setting.
            settings_.serial = chosen;
            SaveSettings();
            panel_.SetSerialText(nextSerial_);
        });
}

void ProductionCommands::OnProductionReport()
{
    // The window is made at the first request and kept: closing it only hides it, so its fields
    // are still filled in when it is shown again. ShowRecorded refreshes it even while it is
    // hidden.
    if (!report_) {
        // The constructor already reads rows through the first callback, while report_ is still
        // null.
        report_ = new ProductionReportWindow(
            production::ShownConnection(settings_.store),
            [this](const production::RowFilter& filter, const ProductionReportWindow::RowVisitor& visit) {
                return ReadRows(filter, visit);
            },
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
    // The change is made on a copy, which carries the serial setting along; if the opening cannot
    // be queued, the settings in memory and on disk stay as they were.
    production::ProductionSettings changed = settings_;
    changed.store = connection;
    if (!OpenStore(changed))
        return;
    settings_ = changed;
    SaveSettings();
}

// The rows are read, and visited, on the worker while the window waits.
production::StoreStatus ProductionCommands::ReadRows(
    const production::RowFilter& filter, const std::function<void(const production::ProductionRow&)>& visit)
{
    // This failure stands when the worker cannot take the work; otherwise the result of the
    // reading replaces it. The references in the lambda hold because this call waits.
    auto read = production::StoreStatus::Failure(
        production::StoreFailure::Failed, "the record cannot be read while the production window's Writers run");
    (void)worker_.runAndWait([&] { read = production_->store().EachRow(filter, visit); });
    return read;
}

} // namespace kvw::ui
