#include "ui/ReportChartViews.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace kvw::ui {
namespace {

// A reason's bar is labelled with its first words; the table beside it has the whole text.
constexpr int kLabelWidth = 180;

void Clear(QChart& chart)
{
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
}

// The series goes in with its axes: the bars' categories along one side, their values along the
// other.
void AddBars(QChart& chart, QAbstractBarSeries* series, QBarCategoryAxis* categories, Qt::Alignment categorySide,
    QValueAxis* values, Qt::Alignment valueSide)
{
    chart.addSeries(series);
    chart.addAxis(categories, categorySide);
    chart.addAxis(values, valueSide);
    series->attachAxis(categories);
    series->attachAxis(values);
}

} // namespace

QChartView* MakeChartView(const char* title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(QString::fromLatin1(title));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 200);
    return view;
}

void ShowYield(QChart& chart, const std::vector<production::YieldPoint>& points)
{
    Clear(chart);
    auto* yields = new QBarSet(QStringLiteral("Yield %"));
    QStringList periods;
    for (const production::YieldPoint& point : points) {
        *yields << point.YieldPercent();
        periods << QString::fromStdString(point.period);
    }
    auto* series = new QBarSeries;
    series->append(yields);
    auto* time = new QBarCategoryAxis;
    time->append(periods);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d %%"));
    AddBars(chart, series, time, Qt::AlignBottom, percent, Qt::AlignLeft);
}

void ShowFailures(QChart& chart, const std::vector<std::pair<std::string, uint64_t>>& reasons)
{
    Clear(chart);
    auto* counts = new QBarSet(QStringLiteral("Failures"));
    QStringList labels;
    const QFontMetrics metrics(chart.font());
    uint64_t largest = 0;
    // A horizontal bar axis runs upwards: the largest goes in last to stand at the top.
    // Each label starts with its rank, so two reasons cut to the same words stay two bars.
    for (size_t rank = reasons.size(); rank > 0; --rank) {
        const auto& [reason, count] = reasons[rank - 1];
        *counts << static_cast<double>(count);
        labels << QStringLiteral("%1. %2").arg(rank).arg(
            metrics.elidedText(QString::fromStdString(reason), Qt::ElideRight, kLabelWidth));
        largest = std::max(largest, count);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(counts);
    auto* names = new QBarCategoryAxis;
    names->append(labels);
    auto* number = new QValueAxis;
    // Whole numbers only: a tick every so many failures, at most about five of them.
    const uint64_t top = std::max<uint64_t>(largest, 1);
    number->setRange(0, static_cast<double>(top));
    number->setTickType(QValueAxis::TicksDynamic);
    number->setTickAnchor(0);
    number->setTickInterval(static_cast<double>((top + 4) / 5));
    number->setLabelFormat(QStringLiteral("%d"));
    AddBars(chart, series, names, Qt::AlignLeft, number, Qt::AlignBottom);
}

} // namespace kvw::ui
