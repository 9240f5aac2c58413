#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kvw::ui {

// The program's pictures are SVG files compiled into the executable (":/res/<name>.svg").
class SvgIcon {
public:
    static QString PathOf(const QString& name);

    // Draws the picture into a transparent pixmap of the given size; an empty pixmap when the
    // picture is missing.
    static QPixmap Render(const QString& path, QSize size);

    // An icon of the picture, drawn at each size the first time it is shown at it (the start-up
    // draws only what its first frame shows); size is the one it is meant for.
    static QIcon Icon(const QString& name, QSize size);
};

} // namespace kvw::ui
