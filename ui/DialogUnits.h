#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace kvw::ui {

// Dialog templates give positions in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseWidth, int baseHeight)
        : baseWidth_(baseWidth)
        , baseHeight_(baseHeight)
    {
    }

    int baseWidth() const { return baseWidth_; }
    int baseHeight() const { return baseHeight_; }

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QSize ToPixels(QSize units) const;
    QRect ToPixels(QRect units) const;

private:
    int baseWidth_;
    int baseHeight_;
};

} // namespace kvw::ui
