#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "production/ProductionReport.h"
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
// the production store it is read from and an export of every row to CSV. The rows are summed
// and written as they are read, so that the window holds none of them. Beside the table a
// chart of the yield per hour or day; below, the failures by reason beside their chart; the two
// charts export as one picture.
class ProductionReportWindow final : public QDialog {
    Q_OBJECT

public:
    // Gives each row the filter takes to the visitor, oldest first.
    using RowVisitor = std::function<void(const production::ProductionRow&)>;
    using RowSource = std::function<production::StoreStatus(const production::RowFilter&, const RowVisitor&)>;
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
    // Gives each row the filters take to visit, a page at a time; false after the status line
    // has said why not.
    bool ReadRows(const RowVisitor& visit);
    void ShowLines(const production::Report& report);
    void ShowReasons(const std::vector<std::pair<std::string, uint64_t>>& reasons);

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
