/*
 * Rows are read from the store through a callback, one at a time, and tallied into two tables and
 * two charts or written out as CSV. Both ways go through ReadRows, which applies the Since and
 * Chip fields and puts the reason for a failure in the status line. The window knows no store
 * itself: a change of store goes out through a second callback, and a refresh follows.
 */
#include "ui/ProductionReportWindow.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>

#include "production/CsvExport.h"
#include "production/ProductionReport.h"
#include "production/ReportCharts.h"
#include "production/UtcTime.h"
#include "ui/FileChooser.h"
#include "ui/ReportChartViews.h"

namespace kvw::ui {
namespace {

// ShowLines fills its cells in this order, so a column added or moved here must change there too.
const QStringList kHeaders { QStringLiteral("Chip"), QStringLiteral("File"), QStringLiteral("Command"),
    QStringLiteral("Passed"), QStringLiteral("Failed"), QStringLiteral("Cancelled"), QStringLiteral("Yield"),
    QStringLiteral("Most frequent failures") };
// Columns 3 to 6, Passed to Yield, are aligned right; the indexes count from 0 and must follow the
// headers.
constexpr int kFirstNumberColumn = 3;
constexpr int kLastNumberColumn = 6;

QString ReasonsText(const production::ReportLine& line)
{
    QStringList reasons;
    // A reason "blank check" counted 3 times reads "blank check (3)", and the next one follows
    // after a semicolon.
    for (const auto& [reason, count] : line.reasons)
        reasons << QStringLiteral("%1 (%2)").arg(QString::fromStdString(reason)).arg(count);
    return reasons.join(QStringLiteral("; "));
}

QPushButton* Button(const char* text, QWidget* parent)
{
    return new QPushButton(QString::fromLatin1(text), parent);
}

// A cell with its whole text as its tool tip; numbers stand right.
QTableWidgetItem* Cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Starts with no rows; the Show methods set the row count at each refresh. The last column takes
// the width left over, which suits the long texts kept there.
QTableWidget* MakeTable(const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    return table;
}

constexpr const char* kYieldNote = "The yield counts the chip runs (program, transfer and auto runs) that passed "
                                   "or failed. Cancelled runs and the other commands stand apart, out of the yield.";

QString YieldText(const production::ReportLine& line)
{
    std::optional<double> percent = line.YieldPercent();
    // A line without a percentage shows a dash, since 0% would read as if every run had failed. A
    // percentage of 66.666 shows as "66.7%".
    return percent ? QStringLiteral("%1%").arg(*percent, 0, 'f', 1) : QStringLiteral("-");
}

} // namespace

// Most widgets are made here without a parent; the layouts set on the window and on charts_ adopt
// them, and the window then deletes them. The file chooser is kept by reference and must outlive
// the window.
ProductionReportWindow::ProductionReportWindow(
    std::string store, RowSource rows, StoreChange changeStore, FileChooser& files, QWidget* parent)
    : QDialog(parent)
    , rows_(std::move(rows))
    , changeStore_(std::move(changeStore))
    , files_(files)
    , store_(new QLineEdit(QString::fromStdString(store)))
    , since_(new QLineEdit)
    , chip_(new QLineEdit)
    , table_(MakeTable(kHeaders))
    , reasons_(MakeTable({ QStringLiteral("Failures"), QStringLiteral("Reason") }))
    , yieldView_(MakeChartView("Yield per period (UTC)", nullptr))
    , failureView_(MakeChartView("Failures by reason", nullptr))
    , charts_(new QWidget)
    , note_(new QLabel(QString::fromLatin1(kYieldNote)))
    , status_(new QLabel)
{
    setWindowTitle(QStringLiteral("Production Report"));
    resize(1100, 720);
    store_->setPlaceholderText(QStringLiteral("empty: this station's Production.db; a line: postgresql://..."));
    since_->setPlaceholderText(QStringLiteral("YYYY-MM-DD (UTC)"));
    note_->setWordWrap(true);

    QPushButton* apply = Button("Apply", this);
    QPushButton* refresh = Button("Refresh", this);
    QPushButton* exportCsv = Button("Export CSV...", this);
    QPushButton* exportCharts = Button("Export Charts (PNG)...", this);
    connect(exportCharts, &QPushButton::clicked, this, &ProductionReportWindow::ExportCharts);
    connect(apply, &QPushButton::clicked, this, &ProductionReportWindow::ApplyStore);
    connect(refresh, &QPushButton::clicked, this, &ProductionReportWindow::Refresh);
    connect(exportCsv, &QPushButton::clicked, this, &ProductionReportWindow::ExportCsv);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Production store:")), 0, 0);
    grid->addWidget(store_, 0, 1, 1, 3);
    grid->addWidget(apply, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Since:")), 1, 0);
    grid->addWidget(since_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Chip:")), 1, 2);
    grid->addWidget(chip_, 1, 3);
    grid->addWidget(refresh, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(exportCharts);
    bottom->addWidget(exportCsv);
    // Both charts sit in one widget of their own, so that ExportCharts can take them as a single
    // picture.
    auto* chartColumn = new QVBoxLayout(charts_);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->addWidget(yieldView_);
    chartColumn->addWidget(failureView_);
    auto* tables = new QVBoxLayout;
    tables->addWidget(table_, 1);
    tables->addWidget(reasons_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(tables, 3);
    body->addWidget(charts_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(body, 1);
    layout->addWidget(note_);
    layout->addLayout(bottom);
    // Comes last, as it writes to the tables, the charts and the status line, which must all exist
    // by now.
    Refresh();
}

QString ProductionReportWindow::statusText() const
{
    return status_->text();
}

// An empty field sets no condition, so two empty fields ask for all rows. Nothing is returned only
// for a Since text that is not a date or time, and the status line then says so.
std::optional<production::RowFilter> ProductionReportWindow::Filter()
{
    production::RowFilter filter;
    std::string since = since_->text().trimmed().toStdString();
    if (!since.empty()) {
        if (!production::IsUtcDateText(since)) {
            status_->setText(QStringLiteral("Since takes a date, YYYY-MM-DD, or a time, YYYY-MM-DDTHH:MM, in UTC."));
            return std::nullopt;
        }
        filter.since = since;
    }
    // The chip name is trimmed but not checked.
    std::string chip = chip_->text().trimmed().toStdString();
    if (!chip.empty())
        filter.chip = chip;
    return filter;
}

bool ProductionReportWindow::ReadRows(const RowVisitor& visit)
{
    // The fields are read anew at each call, so a refresh or export uses what stands in them now,
    // not what the tables show.
    auto filter = Filter();
    if (!filter)
        return false;
    // A failure can come after some rows were visited, so on false the caller must not take what
    // it gathered for the whole record.
    production::StoreStatus read = rows_(*filter, visit);
    if (!read.ok()) {
        status_->setText(
            QStringLiteral("The production record cannot be read: %1").arg(QString::fromStdString(read.text())));
        return false;
    }
    return true;
}

void ProductionReportWindow::Refresh()
{
    production::ReportTally report;
    production::ChartTally charts;
    uint64_t rows = 0;
    // One pass feeds both tallies, so tables and charts speak of the same rows. The visitor may
    // run on another thread, but the call returns only when the reading is over, so the locals
    // need no lock.
    bool read = ReadRows([&](const production::ProductionRow& row) {
        report.Add(row);
        charts.Add(row);
        ++rows;
    });
    // What could not be read shows as nothing rather than as part of the record.
    if (!read) {
        report = {};
        charts = {};
    }
    // Shown after a failure too: the emptied tallies clear the rows and charts of the last
    // reading.
    ShowLines(report.Result());
    ShowReasons(charts.FailuresByReason());
    ShowYield(*yieldView_->chart(), charts.YieldOverTime());
    // After a failure the status line already holds the reason, which a row count would wipe out.
    if (read)
        status_->setText(QStringLiteral("%1 rows").arg(rows));
}

// The chip runs' lines, then the other commands' below them.
void ProductionReportWindow::ShowLines(const production::Report& report)
{
    std::vector<production::ReportLine> lines = report.chipRuns;
    lines.insert(lines.end(), report.otherCommands.begin(), report.otherCommands.end());
    // The rows must exist before setItem can place a cell in them; fewer rows than before drop the
    // old ones with their cells.
    table_->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const production::ReportLine& line = lines[static_cast<size_t>(r)];
        // A line with no command name sums up chip runs, so it gets a label in place of an empty
        // cell.
        const QString cells[] = { QString::fromStdString(line.chip), QString::fromStdString(line.fileName),
            line.command.empty() ? QStringLiteral("chip runs") : QString::fromStdString(line.command),
            QString::number(line.passed), QString::number(line.failed), QString::number(line.cancelled),
            YieldText(line), ReasonsText(line) };
        // The table owns the cells and deletes the one that a new cell replaces.
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c)
            table_->setItem(r, c, Cell(cells[c], c >= kFirstNumberColumn && c <= kLastNumberColumn));
    }
    table_->resizeColumnsToContents();
}

void ProductionReportWindow::ShowReasons(const std::vector<std::pair<std::string, uint64_t>>& reasons)
{
    reasons_->setRowCount(static_cast<int>(reasons.size()));
    for (int r = 0; r < static_cast<int>(reasons.size()); ++r) {
        const auto& [reason, count] = reasons[static_cast<size_t>(r)];
        reasons_->setItem(r, 0, Cell(QString::number(count), true));
        reasons_->setItem(r, 1, Cell(QString::fromStdString(reason), false));
    }
    // Only the count column is fitted; the reason column stretches by itself.
    reasons_->resizeColumnToContents(0);
    // The chart gets the same list as the table, so the two cannot differ.
    ShowFailures(*failureView_->chart(), reasons);
}

QChart* ProductionReportWindow::yieldChart() const
{
    return yieldView_->chart();
}

QChart* ProductionReportWindow::failureChart() const
{
    return failureView_->chart();
}

QString ProductionReportWindow::noteText() const
{
    return note_->text();
}

void ProductionReportWindow::ExportCharts()
{
    auto path = files_.ChooseFileToSave(this, "production-charts.png");
    if (!path)
        return;
    const QString name = QString::fromStdString(*path);
    // The picture is the charts as they are drawn now, at their present size on screen, so a
    // larger window gives a larger image.
    status_->setText(charts_->grab().save(name, "PNG") ? QStringLiteral("The charts written to %1").arg(name)
                                                       : QStringLiteral("%1 could not be written").arg(name));
}

void ProductionReportWindow::ExportCsv()
{
    if (!Filter()) // the status line says what is wrong before any file is chosen
        return;
    auto path = files_.ChooseFileToSave(this, "production.csv");
    if (!path)
        return;
    const QString name = QString::fromStdString(*path);
    // Binary mode keeps line ends as the CSV writer puts them, with no translation on Windows.
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    production::WriteCsvHeader(out);
    uint64_t rows = 0;
    // On a failure ReadRows has put the reason in the status line, and the return leaves it there.
    if (!ReadRows([&](const production::ProductionRow& row) {
            production::WriteCsvLine(row, out);
            ++rows;
        }))
        return;
    // Buffered rows reach the file here, so that a full disk shows in the stream's state before it
    // is tested.
    out.flush();
    // A stream that failed to open or to write stays failed, so this one test covers every step.
    // The name is filled in last, since a %1 inside it would otherwise be taken for the next
    // argument's place.
    status_->setText(out ? QStringLiteral("%1 rows written to %2").arg(rows).arg(name)
                         : QStringLiteral("%1 could not be written").arg(name));
}

void ProductionReportWindow::ApplyStore()
{
    // The change comes before the refresh, so that the rows are asked of the newly chosen store.
    // The refresh runs even when the text is unchanged and the store stays the same.
    changeStore_(store_->text().trimmed().toStdString());
    Refresh();
}

} // namespace kvw::ui
