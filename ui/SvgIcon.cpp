#include "ui/SvgIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kvw::ui {

QString SvgIcon::PathOf(const QString& name)
{
    return QStringLiteral(":/res/%1.svg").arg(name);
}

QPixmap SvgIcon::Render(const QString& path, QSize size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon SvgIcon::Icon(const QString& name, QSize size)
{
    QString path = PathOf(name);
    QIcon icon;
    icon.addPixmap(Render(path, size));
    icon.addPixmap(Render(path, size * 2));
    return icon;
}

} // namespace kvw::ui
