#include "ui/ProductionReportWindow.h"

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
#include "production/UtcTime.h"
#include "ui/FileChooser.h"

namespace kvw::ui {
namespace {

const QStringList kHeaders { QStringLiteral("Chip"), QStringLiteral("File"), QStringLiteral("Passed"),
    QStringLiteral("Failed"), QStringLiteral("Yield"), QStringLiteral("Most frequent failures") };

QString ReasonsText(const production::ReportLine& line)
{
    QStringList reasons;
    for (const auto& [reason, count] : line.reasons)
        reasons << QStringLiteral("%1 (%2)").arg(QString::fromStdString(reason)).arg(count);
    return reasons.join(QStringLiteral("; "));
}

QPushButton* Button(const char* text, QWidget* parent)
{
    return new QPushButton(QString::fromLatin1(text), parent);
}

} // namespace

ProductionReportWindow::ProductionReportWindow(
    std::string store, RowSource rows, StoreChange changeStore, FileChooser& files, QWidget* parent)
    : QDialog(parent)
    , rows_(std::move(rows))
    , changeStore_(std::move(changeStore))
    , files_(files)
    , store_(new QLineEdit(QString::fromStdString(store)))
    , since_(new QLineEdit)
    , chip_(new QLineEdit)
    , table_(new QTableWidget(0, static_cast<int>(kHeaders.size())))
    , status_(new QLabel)
{
    setWindowTitle(QStringLiteral("Production Report"));
    resize(760, 420);
    store_->setPlaceholderText(QStringLiteral("empty: this station's Production.db; a line: postgresql://..."));
    since_->setPlaceholderText(QStringLiteral("YYYY-MM-DD (UTC)"));
    table_->setHorizontalHeaderLabels(kHeaders);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();

    QPushButton* apply = Button("Apply", this);
    QPushButton* refresh = Button("Refresh", this);
    QPushButton* exportCsv = Button("Export CSV...", this);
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
    bottom->addWidget(exportCsv);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    Refresh();
}

QString ProductionReportWindow::statusText() const
{
    return status_->text();
}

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
    std::string chip = chip_->text().trimmed().toStdString();
    if (!chip.empty())
        filter.chip = chip;
    return filter;
}

std::optional<std::vector<production::ProductionRow>> ProductionReportWindow::ReadRows()
{
    auto filter = Filter();
    if (!filter)
        return std::nullopt;
    auto rows = rows_(*filter);
    if (!rows.ok()) {
        status_->setText(
            QStringLiteral("The production record cannot be read: %1").arg(QString::fromStdString(rows.text())));
        return std::nullopt;
    }
    return std::move(rows.value());
}

void ProductionReportWindow::Refresh()
{
    table_->setRowCount(0);
    auto rows = ReadRows();
    if (!rows)
        return;
    std::vector<production::ReportLine> lines = production::BuildReport(*rows);
    table_->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const production::ReportLine& line = lines[static_cast<size_t>(r)];
        QStringList cells { QString::fromStdString(line.chip), QString::fromStdString(line.fileName),
            QString::number(line.passed), QString::number(line.failed),
            QStringLiteral("%1%").arg(line.YieldPercent(), 0, 'f', 1), ReasonsText(line) };
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    status_->setText(QStringLiteral("%1 rows").arg(rows->size()));
}

void ProductionReportWindow::ExportCsv()
{
    auto rows = ReadRows();
    if (!rows)
        return;
    auto path = files_.ChooseFileToSave(this, "production.csv");
    if (!path)
        return;
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    production::WriteCsv(*rows, out);
    out.flush();
    status_->setText(out ? QStringLiteral("%1 rows written to %2").arg(rows->size()).arg(QString::fromStdString(*path))
                         : QStringLiteral("%1 could not be written").arg(QString::fromStdString(*path)));
}

void ProductionReportWindow::ApplyStore()
{
    changeStore_(store_->text().trimmed().toStdString());
    Refresh();
}

} // namespace kvw::ui
