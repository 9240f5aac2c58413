/*
 * Runs the production commands, their report window, the production window and the serial number
 * dialog against simulated Writers. The checks cover both what the widgets say and what ends up in
 * chip memory, in the settings and in the recorded rows. Tests of the commands build a
 * ProductionFixture whose folder holds the image, Production.ini and the rows, so nothing carries
 * over from one test to the next. A recorded command runs on the test's own thread and is then
 * shown, so its effects can be checked on the next line. The production window's Writers run
 * beside the test and are waited for with a time limit.
 */
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <set>

#include "app/CommandTable.h"
#include "files/BufferCommands.h"
#include "link/WriterCodes.h"
#include "ops/AutoRun.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionRecorder.h"
#include "production/ProductionSettings.h"
#include "sim/WriterSim.h"
#include "tests/operations/WriterBench.h"
#include "tests/ui/DialogAnswers.h"
#include "tests/ui/FakeFileChooser.h"
#include "tests/ui/UiFixtures.h"
#include "ui/DeviceView.h"
#include "ui/ProductionCommands.h"
#include "ui/ProductionReportWindow.h"
#include "ui/ProductionWindow.h"
#include "ui/SerialNumberDialog.h"
#include "ui/WriterTile.h"

using kvw::production::SerialFormat;
using kvw::production::SerialSetting;
using kvw::ui::CommandId;
using kvw::ui::SerialNumberDialog;

namespace {

// The test's thread stands in for the worker.
kvw::ui::WorkerRuns InPlace()
{
    // Both the work and its completion have finished when this returns, so a test needs no event
    // loop to see the result. An empty done is allowed.
    return { [](std::function<void()> work, std::function<void()> done) {
                work();
                if (done)
                    done();
                return true;
            },
        [](const std::function<void()>& work) {
            // This form has no completion step; the caller goes on once the work is through.
            work();
            return true;
        } };
}

// The production commands over the core on a simulated Writer, with 16 bytes loaded and, when
// given, a serial number setting in the folder's Production.ini.
struct ProductionFixture {
    // Without a serial argument the settings carry no serial setting and the image is programmed
    // as it was loaded. The order matters: the image and Production.ini have to be in place before
    // the commands are built, since tests read the serial line straight after construction.
    explicit ProductionFixture(std::optional<SerialSetting> serial = std::nullopt)
        : bench("KV16A08")
    {
        // One record of 16 bytes at address 0 in which each byte equals its offset, 0x00 to 0x0F,
        // then the end record. A byte that a stamp has changed therefore stands out.
        bench.folder.Write("image.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
        kvw::OpenIntoBuffer(*bench.doc, { bench.folder.File("image.hex") }, bench.prompts);
        kvw::production::WriteProductionSettings(bench.folder.path(), { .store = "", .serial = serial });
        commands = std::make_unique<kvw::ui::ProductionCommands>(
            kvw::ProgramFolders::Single(kvw::FolderMode::Chosen, bench.folder.path()), *bench.app, bench.clock, files,
            bench.prompts, panel, owner, InPlace());
    }

    // What the device panel says of the series: the next number, that stamping is off, or that
    // there is none to give.
    QString SerialLine() const { return panel.ControlText(1040); }

    // As the desktop program does: the command on the worker's side, then what the window shows.
    bool RunRecorded(CommandId command)
    {
        // An unknown command, or one whose row is not marked as recorded, gives false and nothing
        // runs. True says only that the command was carried through here, not that the chip
        // passed.
        const kvw::CommandRow* row = kvw::DesktopCommand(static_cast<int>(command));
        if (!row || !row->recorded)
            return false;
        // The result of the run is handed straight on to ShowRecorded; the tests read the status
        // bar and the serial line after it.
        commands->ShowRecorded(commands->RunRecorded(*row));
        return true;
    }

    // Members are built in this order and destroyed in reverse. The panel is made from the bench's
    // document, so the bench has to come first.
    kvw::test::WriterBench bench;
    kvw::test::FakeFileChooser files;
    QMainWindow owner; // its status bar tells what became of the serial series
    kvw::ui::DeviceView panel { *bench.doc };
    // Declared last so that it goes first: it is given the bench, the chooser, the owner window
    // and the panel, and these have to outlive it.
    std::unique_ptr<kvw::ui::ProductionCommands> commands;
};

} // namespace

using kvw::test::SaveScreenshot;

// Qt Test runs each private slot as a test of its own. A failing QVERIFY or QCOMPARE returns from
// the function it stands in, so the lines after it in a slot can rely on it.
class ProductionUiTest : public QObject {
    Q_OBJECT

private slots:
    void programStampsTheNextNumberAndTheReportShowsTheRow()
    {
        // The start 0xA0 shows in the panel as decimal 160, while the chip gets the two
        // hexadecimal digits 'A' and '0' as characters at offsets 2 and 3.
        ProductionFixture f(
            SerialSetting { .address = 2, .width = 2, .format = SerialFormat::Hexadecimal, .start = 0xA0 });
        QCOMPARE(f.SerialLine(), QStringLiteral("next 160"));
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        // The panel moves on as soon as 160 is used up, without a refresh by the test.
        QCOMPARE(f.SerialLine(), QStringLiteral("next 161"));
        QCOMPARE(f.owner.statusBar()->currentMessage(),
            QStringLiteral("serial series KV16A08 0x2:2 is new in this store; it starts at 160"));
        std::vector<uint8_t> memory = f.bench.sim->Memory();
        // Offsets 0, 1 and 4 still hold the image's bytes, which shows that the stamp covers
        // exactly its two bytes and shifts nothing.
        QCOMPARE(
            std::vector<uint8_t>(memory.begin(), memory.begin() + 5), (std::vector<uint8_t> { 0, 1, 'A', '0', 4 }));
        // The chip now differs from image.hex at offsets 2 and 3, so a verify against the plain
        // file would fail here. It passes only because the stamp counts as part of what is
        // expected.
        QVERIFY(f.RunRecorded(CommandId::CheckMcuData));
        QVERIFY2(f.bench.Log().back().starts_with("Verify =>PASS"), "verify expects the stamped chip");

        QVERIFY(f.commands->Run(CommandId::ProductionReport));
        kvw::ui::ProductionReportWindow* report = f.commands->reportWindow();
        QVERIFY(report && report->isVisible());
        // The program in the yield; the verify of the same chip apart, out of it.
        const QStringList lines[] = {
            { "KV16A08", "image.hex", "chip runs", "1", "0", "0", "100.0%" },
            { "KV16A08", "image.hex", "verify", "1", "0", "0", "-" },
        };
        // Two commands on the same chip and file give two rows, because the verify is kept apart
        // from the chip runs. Its yield is a dash, as it must not count the same chip twice.
        QCOMPARE(report->table()->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < lines[row].size(); ++column)
                QCOMPARE(report->table()->item(row, column)->text(), lines[row][column]);
        }
        SaveScreenshot(*report, QStringLiteral("production-report"));
        f.panel.resize(f.panel.widget()->size() + QSize(4, 4));
        SaveScreenshot(f.panel, QStringLiteral("device-panel-serial"));

        // The fake chooser answers with savePath, so the path has to be set before the export asks
        // for it.
        f.files.savePath = f.bench.folder.File("export.csv");
        report->ExportCsv();
        QString csv = QString::fromStdString(f.bench.folder.Read("export.csv"));
        // Two runs were recorded and three line ends are expected, so the export has one line more
        // than there are runs.
        QCOMPARE(csv.count(QStringLiteral("\r\n")), 3);
        QVERIFY2(csv.contains(QStringLiteral(",program:PASS,1,")), qPrintable(csv));

        // A date in another form is answered with the form that is wanted. The valid date after it
        // lies so far ahead that it filters out both runs.
        report->sinceEdit()->setText(QStringLiteral("20 Dec"));
        report->Refresh();
        QVERIFY(report->statusText().contains(QStringLiteral("YYYY-MM-DD")));
        report->sinceEdit()->setText(QStringLiteral("2999-01-01"));
        report->Refresh();
        QCOMPARE(report->table()->rowCount(), 0);
    }

    // Beside the table the yield over time, below it the failures by reason, largest first, each
    // beside its chart; Refresh takes what was recorded since; the charts export as a picture.
    void theReportChartsTheYieldAndTheFailuresByReason()
    {
        // The runs build up to one program passed, two erases failed for the same reason, one
        // program failed and one program cancelled. The numbers below are all derived from these
        // five.
        ProductionFixture f;
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        // The fault stays set until the next SetFaults, so both erases fail in the same way.
        // Setting it for the program afterwards replaces it.
        f.bench.sim->SetFaults({ .wrongStatus = kvw::kOpErase });
        QVERIFY(f.RunRecorded(CommandId::EraseMcu));
        QVERIFY(f.RunRecorded(CommandId::EraseMcu));
        f.bench.sim->SetFaults({ .wrongStatus = kvw::kOpProgram });
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        {
            // A program stopped by the user: neither passed nor failed.
            kvw::production::ProductionDatabase database(f.bench.folder.path(), "");
            // This row goes straight into the folder's store, which the report reads too. The
            // enclosing block closes this database before the report window is opened.
            QVERIFY(database.store()
                        .Append({ .id = "cancelled",
                            .timeUtc = "2026-12-20T11:00:00.000Z",
                            .chip = "KV16A08",
                            .fileName = "image.hex",
                            .kind = "operation",
                            .operations = { { "program", kvw::Verdict::Cancel } },
                            .result = kvw::Verdict::Cancel,
                            .failureReason = "program: cancelled" })
                        .ok());
        }

        QVERIFY(f.commands->Run(CommandId::ProductionReport));
        kvw::ui::ProductionReportWindow& report = *f.commands->reportWindow();
        // One passed, one failed, one cancelled. The yield leaves the cancelled run out: 1 / (1 +
        // 1) is 50.0%, where counting it would give 33.3%.
        const QStringList chipRuns { "KV16A08", "image.hex", "chip runs", "1", "1", "1", "50.0%" };
        for (int column = 0; column < chipRuns.size(); ++column)
            QCOMPARE(report.table()->item(0, column)->text(), chipRuns[column]);
        QCOMPARE(report.table()->item(1, 2)->text(), QStringLiteral("erase"));
        QCOMPARE(report.table()->item(1, 4)->text(), QStringLiteral("2"));
        QTableWidget& reasons = *report.reasonsTable();
        // Three failures make two reasons: the erases share one text and are counted together, and
        // the cancelled run is no failure although its row carries a reason.
        QCOMPARE(reasons.rowCount(), 2);
        QCOMPARE(reasons.item(0, 0)->text(), QString("2"));
        QCOMPARE(reasons.item(0, 1)->text(), QString("erase: the Writer answered 0x55 for the final status"));
        // The tooltip repeats the whole text, so a reason that its column cuts short can still be
        // read.
        QCOMPARE(reasons.item(0, 1)->toolTip(), reasons.item(0, 1)->text());
        QCOMPARE(reasons.item(1, 0)->text(), QString("1"));
        QTableWidgetItem& passed = *report.table()->item(0, 3);
        QCOMPARE(passed.textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(report.table()->item(0, 7)->toolTip(), report.table()->item(0, 7)->text());
        QVERIFY(report.noteText().contains("Cancelled runs"));

        // Reads the values of the first bar set in the chart's first series. The chart must have a
        // bar series in that place, as the cast's result is used directly.
        auto bars = [](QChart& chart) {
            QList<qreal> values;
            auto* series = qobject_cast<QAbstractBarSeries*>(chart.series().at(0));
            for (int i = 0; i < series->barSets().at(0)->count(); ++i)
                values << series->barSets().at(0)->at(i);
            return values;
        };
        QCOMPARE(bars(*report.yieldChart()), (QList<qreal> { 50.0 })); // 1 of the 2 programs judged passed
        // The reverse of the table's order, which starts with the two erase failures.
        QCOMPARE(bars(*report.failureChart()), (QList<qreal> { 1.0, 2.0 })); // the largest on top
        kvw::test::SaveScreenshot(report, "production-report-charts");

        // Empty faults make the Writer answer correctly again. The program that follows passes, so
        // 2 of the 3 judged programs have passed and the yield becomes 200 / 3, about 66.7.
        f.bench.sim->SetFaults({});
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        report.Refresh();
        QCOMPARE(bars(*report.yieldChart()), (QList<qreal> { 200.0 / 3 }));

        f.files.savePath = f.bench.folder.File("charts.png");
        report.ExportCharts();
        // The file is loaded again as an image, so an empty or broken file fails here even if the
        // window reports success.
        QImage picture(QString::fromStdString(*f.files.savePath));
        QVERIFY2(!picture.isNull() && picture.width() >= 320, qPrintable(report.statusText()));
    }

    void aStoreThatCannotBeReachedIsSaidAndKept()
    {
        // A serial setting is needed here: it is what makes the program depend on the store, which
        // has to give the number first.
        ProductionFixture f(
            SerialSetting { .address = 0, .width = 1, .format = SerialFormat::LittleEndian, .start = 1 });
        f.commands->OnProductionReport();
        kvw::ui::ProductionReportWindow* report = f.commands->reportWindow();
        // PostgreSQL clients take a host that is a path for a socket directory. Nothing was
        // created under this name, so the connection fails locally and without a network.
        std::string unreachable = "postgresql://kvw@/none?host=" + f.bench.folder.File("nowhere");
        report->storeEdit()->setText(QString::fromStdString(unreachable));
        report->ApplyStore();
        QVERIFY2(report->statusText().contains(QStringLiteral("cannot reach the production server")),
            qPrintable(report->statusText()));
        // The store is written to Production.ini although it could not be reached, so an outage
        // does not send the rows back to the former store.
        QCOMPARE(kvw::production::ReadProductionSettings(f.bench.folder.path()).store, unreachable);
        QVERIFY(f.SerialLine().startsWith(QStringLiteral("none")));

        // True here only means that the command is a recorded one. That the chip was left alone is
        // told by the prompt and by the simulator below.
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        QCOMPARE(f.bench.prompts.shown.size(), size_t { 1 });
        QVERIFY(f.bench.prompts.shown.back().text.starts_with("The chip was not programmed: no serial number"));
        QCOMPARE(f.bench.sim->LastExchange().code, -1);
    }

    void rowsWaitingForTheServerAreToldAfterEveryRun()
    {
        // There is no serial setting, so programming needs nothing from the server and goes on
        // without it. The rows are kept and their number is told after each run.
        ProductionFixture f;
        f.commands->OnProductionReport();
        kvw::ui::ProductionReportWindow* report = f.commands->reportWindow();
        report->storeEdit()->setText(
            QString::fromStdString("postgresql://kvw@/none?host=" + f.bench.folder.File("nowhere")));
        report->ApplyStore();
        // Each pass programs once more, so the count grows from 1 to 2, and with it the wording
        // changes from singular to plural.
        for (const char* waiting : { "; 1 row waits in ", "; 2 rows wait in " }) {
            QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
            QString said = f.owner.statusBar()->currentMessage();
            QVERIFY2(said.startsWith(QStringLiteral("the production server has not taken the rows")), qPrintable(said));
            QVERIFY2(said.contains(QString::fromLatin1(waiting)), qPrintable(said));
        }
        QVERIFY2(f.bench.Log().back().starts_with("Program =>PASS"), "the chip is programmed, its row kept");
    }

    // The production window's Writers record through the main window's store, each chip with a
    // number of its own, stamped into what it was sent.
    void theProductionWindowsWritersRecordAndStampEachTheirOwnNumber()
    {
        ProductionFixture f(
            SerialSetting { .address = 2, .width = 2, .format = SerialFormat::Hexadecimal, .start = 0xA0 });
        kvw::ApplyAutoSelection(*f.bench.doc, true, 4 | 8); // program, verify
        std::vector<std::unique_ptr<kvw::sim::WriterSim>> writers;
        // Each simulator is linked under the folder's ports directory by its COM name, and must be
        // running before the window starts its Writers.
        for (int port : { 2, 3 }) {
            writers.push_back(std::make_unique<kvw::sim::WriterSim>(
                kvw::sim::SimConfig { .programFolder = f.bench.folder.path(), .chipName = "KV16A08" }));
            QVERIFY(writers.back()->Start());
            QVERIFY(writers.back()->LinkAs(f.bench.folder.File("ports/COM" + std::to_string(port))));
        }
        // The first callback says that the main window is not busy. The second hands over the main
        // commands' recording, which is how both Writers come to draw from one store and one
        // series.
        kvw::ui::ProductionWindow window(
            *f.bench.doc, [] { return false; }, [&f] { return f.commands->GangRecording(); }, nullptr);
        QVERIFY(window.UsePortText(QStringLiteral("2,3")));
        window.StartAll();
        // The Writers run beside this thread, so the wait keeps handling events until none is
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(!window.AnyRunning(), 30000);
        window.Refresh();
        QCOMPARE(window.tile(0).stateText(), QStringLiteral("PASS"));
        QCOMPARE(window.tile(1).stateText(), QStringLiteral("PASS"));

        // Which Writer gets which number depends on who asks first, so only the set is compared.
        // If both chips got the same number, the set would shrink to one entry and the check would
        // fail.
        std::set<std::string> stamps;
        for (const auto& writer : writers) {
            std::vector<uint8_t> memory = writer->Memory();
            stamps.insert(std::string(memory.begin() + 2, memory.begin() + 4));
        }
        QCOMPARE(stamps, (std::set<std::string> { "A0", "A1" }));
        kvw::production::ProductionDatabase database(f.bench.folder.path(), "");
        auto rows = database.store().Rows({});
        QVERIFY(rows.ok());
        std::set<std::string> ports;
        for (const auto& row : rows.value()) {
            // An auto run leaves one row for the chip, not one for each of its commands.
            QVERIFY(row.passed() && row.kind == "auto" && row.serial.has_value());
            ports.insert(row.port);
        }
        // The count is checked beside the set of ports, since a set would hide a second row for
        // the same port.
        QCOMPARE(rows.value().size(), size_t { 2 });
        QCOMPARE(ports, (std::set<std::string> { "COM2", "COM3" }));
    }

    // The rows name what was set last: the main window's, and the production window's Writers'.
    void theRowsNameTheJobAndTheImageSetLast()
    {
        ProductionFixture f;
        // The strings have 64 characters, the length of a SHA-256 written in hexadecimal digits.
        const kvw::production::RowOrigin job { "line 3", std::string(64, 'a'), std::string(64, 'b') };
        f.commands->SetOrigin(job);
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        // Only one field is given. The second row must show the others empty, so an origin
        // replaces the former one as a whole and is not merged into it.
        f.commands->SetOrigin({ .imageSha256 = std::string(64, 'c') });
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        // Has to come before StartAll, as the production window's row is expected to carry this
        // origin.
        f.commands->SetOrigin(job);
        kvw::ApplyAutoSelection(*f.bench.doc, true, 4); // program
        kvw::sim::WriterSim writer({ .programFolder = f.bench.folder.path(), .chipName = "KV16A08" });
        QVERIFY(writer.Start());
        QVERIFY(writer.LinkAs(f.bench.folder.File("ports/COM2")));
        kvw::ui::ProductionWindow window(
            *f.bench.doc, [] { return false; }, [&f] { return f.commands->GangRecording(); }, nullptr);
        QVERIFY(window.UsePortText(QStringLiteral("2")));
        window.StartAll();
        QTRY_VERIFY_WITH_TIMEOUT(!window.AnyRunning(), 30000);

        kvw::production::ProductionDatabase database(f.bench.folder.path(), "");
        auto rows = database.store().Rows({});
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), size_t { 3 });
        // The checks by index rely on the rows coming back in the order in which they were
        // recorded.
        QCOMPARE(rows.value()[0].origin, job);
        QCOMPARE(rows.value()[1].origin, (kvw::production::RowOrigin { .imageSha256 = std::string(64, 'c') }));
        QCOMPARE(rows.value()[2].origin, job);
        QCOMPARE(rows.value()[2].port, std::string("COM2"));
    }

    void serialNumberDialogKeepsWhatMakesASetting()
    {
        // 0x30000 is the chip's size, 192 * 1024 bytes, so 0x2FFFF is the last valid address.
        SerialNumberDialog dialog(std::nullopt, { "KV192D1", 0x30000 }, nullptr);
        QVERIFY(!dialog.stampBox()->isChecked());
        // The dialog must be shown first: a refused accept is recognised below by the dialog still
        // being visible.
        dialog.show();
        for (QWidget* field : std::initializer_list<QWidget*> {
                 dialog.addressEdit(), dialog.widthBox(), dialog.formatBox(), dialog.startEdit(), dialog.stepEdit() })
            QVERIFY(!field->isEnabled());
        SaveScreenshot(dialog, QStringLiteral("serial-number-dialog-off"));
        dialog.stampBox()->setChecked(true);
        QVERIFY(dialog.addressEdit()->isEnabled() && dialog.stepEdit()->isEnabled());
        dialog.addressEdit()->setText(QStringLiteral("0x1FFFF0"));
        dialog.accept();
        QVERIFY2(dialog.isVisible(), "past the end of a 192 KB chip");
        QCOMPARE(dialog.problemText(),
            QStringLiteral("the serial number at 0x1FFFF0..0x1FFFF3 lies outside the chip KV192D1 (0x0..0x2FFFF)"));
        // The first byte is inside the chip, but with four bytes the last one falls on 0x2FFFD + 3
        // = 0x30000, one past the end. Checking the start address alone would let this through.
        dialog.addressEdit()->setText(QStringLiteral("0x2FFFD"));
        dialog.accept();
        QVERIFY2(dialog.isVisible(), "its last byte is past the end");
        QVERIFY(dialog.problemText().contains("0x2FFFD..0x30000"));
        dialog.addressEdit()->setText(QStringLiteral("0x1FF0"));
        dialog.widthBox()->setValue(1);
        dialog.formatBox()->setCurrentIndex(3); // decimal digits
        dialog.startEdit()->setText(QStringLiteral("10"));
        dialog.accept();
        QVERIFY2(dialog.isVisible(), "two digits do not fit one byte of decimal");
        QVERIFY(dialog.problemText().contains(QStringLiteral("does not fit")));
        // Four bytes hold four decimal digits, so the same start of 10 now fits. The step is typed
        // in hexadecimal and comes out as 2.
        dialog.widthBox()->setValue(4);
        dialog.stepEdit()->setText(QStringLiteral("0x2"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.setting(),
            (std::optional<SerialSetting> {
                { .address = 0x1FF0, .width = 4, .format = SerialFormat::Decimal, .start = 10, .step = 2 } }));
        SaveScreenshot(dialog, QStringLiteral("serial-number-dialog"));
    }

    void theMenuCommandSavesTheSettingAndTurnsStampingOff()
    {
        ProductionFixture f(
            SerialSetting { .address = 0, .width = 1, .format = SerialFormat::LittleEndian, .start = 1 });
        kvw::test::DialogAnswers answers;
        // The answer has to be registered before the command is run, because the command opens the
        // dialog and returns only after it is closed.
        answers.Then<SerialNumberDialog>([](SerialNumberDialog& dialog) {
            dialog.stampBox()->setChecked(false);
            dialog.accept();
        });
        f.commands->OnSerialNumber();
        // Shows that the dialog did appear and was answered; otherwise the checks below might pass
        // for another reason.
        QCOMPARE(answers.answered(), size_t { 1 });
        QCOMPARE(kvw::production::ReadProductionSettings(f.bench.folder.path()).serial, std::nullopt);
        QCOMPARE(f.SerialLine(), QStringLiteral("off"));
        QVERIFY(f.RunRecorded(CommandId::ProgramMcu));
        // The image's own byte at address 0 is 0. A stamp would have put the start number 1 there.
        QCOMPARE(f.bench.sim->Memory().at(0), uint8_t { 0 });
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// code is included below.
QTEST_MAIN(ProductionUiTest)
#include "ProductionUiTest.moc"
