#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "production/ProductionRow.h"
#include "production/ProductionStore.h"

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kvw::ui {

class FileChooser;

// Tools > "Production Report": the record per chip and file, filtered by date and chip, with
// the production store it is read from and an export of every row to CSV. Beside the table a
// chart of the yield per hour or day; below, the failures by reason beside their chart; the two
// charts export as one picture.
class ProductionReportWindow final : public QDialog {
    Q_OBJECT

public:
    using RowSource
        = std::function<production::StoreResult<std::vector<production::ProductionRow>>(const production::RowFilter&)>;
    using StoreChange = std::function<void(const std::string& connection)>;

    ProductionReportWindow(
        std::string store, RowSource rows, StoreChange changeStore, FileChooser& files, QWidget* parent);

    // Reads the record again with the filters as they stand.
    void Refresh();
    void ExportCsv();
    void ExportCharts();
    void ApplyStore();

    QLineEdit* storeEdit() const { return store_; }
    QLineEdit* sinceEdit() const { return since_; }
    QLineEdit* chipEdit() const { return chip_; }
    QTableWidget* table() const { return table_; }
    QTableWidget* reasonsTable() const { return reasons_; }
    QChart* yieldChart() const;
    QChart* failureChart() const;
    QString noteText() const;
    QString statusText() const;

private:
    std::optional<production::RowFilter> Filter();
    // The rows the filters take, or nothing after the status line has said why not.
    std::optional<std::vector<production::ProductionRow>> ReadRows();
    void ShowLines(const std::vector<production::ProductionRow>& rows);
    void ShowReasons(const std::vector<production::ProductionRow>& rows);

    RowSource rows_;
    StoreChange changeStore_;
    FileChooser& files_;
    QLineEdit* store_;
    QLineEdit* since_;
    QLineEdit* chip_;
    QTableWidget* table_;
    QTableWidget* reasons_;
    QChartView* yieldView_;
    QChartView* failureView_;
    QWidget* charts_; // both charts, as the picture export takes them
    QLabel* note_;
    QLabel* status_;
};

} // namespace kvw::ui
