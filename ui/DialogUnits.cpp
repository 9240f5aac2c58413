#include "ui/DialogUnits.h"

#include <QFontMetrics>

namespace kvw::ui {
namespace {

// a × b / c rounded to the nearest integer, as the window system scales dialog units.
int ScaleRounded(int a, int b, int c)
{
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int AverageLetterWidth(const QFontMetrics& metrics)
{
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return ScaleRounded(metrics.horizontalAdvance(kLetters), 1, static_cast<int>(kLetters.size()));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
    : baseWidth_(AverageLetterWidth(QFontMetrics(font)))
    , baseHeight_(QFontMetrics(font).height())
{
}

int DialogUnits::ToPixelsX(int units) const
{
    return ScaleRounded(units, baseWidth_, 4);
}

int DialogUnits::ToPixelsY(int units) const
{
    return ScaleRounded(units, baseHeight_, 8);
}

QSize DialogUnits::ToPixels(QSize units) const
{
    return { ToPixelsX(units.width()), ToPixelsY(units.height()) };
}

QRect DialogUnits::ToPixels(QRect units) const
{
    int left = ToPixelsX(units.left());
    int top = ToPixelsY(units.top());
    // Convert both edges, so that neighbouring controls meet as they do in the template.
    int right = ToPixelsX(units.left() + units.width());
    int bottom = ToPixelsY(units.top() + units.height());
    return { left, top, right - left, bottom - top };
}

} // namespace kvw::ui
