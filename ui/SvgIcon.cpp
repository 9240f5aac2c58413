/*
 * Draws SVG resources as pixmaps and wraps them in icons that render on demand. Icon only builds
 * an engine holding the path; the engine calls Render when a size is first asked for and keeps the
 * result in its own cache.
 */
#include "ui/SvgIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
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

namespace {

class SvgIconEngine final : public QIconEngine {
public:
    SvgIconEngine(QString path, QSize size)
        : path_(std::move(path))
        , size_(size)
    {
    }

    // Keeps the plain picture per size, an empty one too, and derives the disabled look from it at
    // each call.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        auto drawn = drawn_.find(SizeKey(size));
        if (drawn == drawn_.end())
            drawn = drawn_.insert(SizeKey(size), SvgIcon::Render(path_, size));
        if (mode != QIcon::Disabled || drawn->isNull())
            return *drawn;
        QStyleOption option;
        return QApplication::style()->generatedIconPixmap(mode, *drawn, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a screen of ratio 2 a 24 by 24 rectangle gets a 48 by 48 pixmap, which keeps it
        // sharp.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { size_, size_ * 2 }; }
    QIconEngine* clone() const override { return new SvgIconEngine(*this); }

private:
    // Width in the upper half and height in the lower keep 16 by 32 apart from 32 by 16.
    static qint64 SizeKey(QSize size) { return (qint64 { size.width() } << 32) | size.height(); }

    QString path_;
    QSize size_;
    QHash<qint64, QPixmap> drawn_;
};

} // namespace

QIcon SvgIcon::Icon(const QString& name, QSize size)
{
    return QIcon(new SvgIconEngine(PathOf(name), size));
}

} // namespace kvw::ui
