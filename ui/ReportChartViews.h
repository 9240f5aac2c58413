#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "production/ReportCharts.h"

class QChart;
class QChartView;
class QWidget;

namespace kvw::ui {

// A chart view of the Production Report, empty until given its data.
QChartView* MakeChartView(const char* title, QWidget* parent);

// The yield of every hour or day as a bar, 0 to 100 %, oldest on the left.
void ShowYield(QChart& chart, const std::vector<production::YieldPoint>& points);

// One bar per reason, the largest at the top.
void ShowFailures(QChart& chart, const std::vector<std::pair<std::string, uint64_t>>& reasons);

} // namespace kvw::ui
