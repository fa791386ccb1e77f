#include "views/theme/icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void initIconResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace Icon {

namespace {

QIcon draw(const QString &name, const QColor &color, int size)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    QIcon icon;
    // Drawn at 1x and 2x so the icon stays sharp on high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The set is drawn in black; keep its shape and take the colour asked for.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon symbol(const QString &name, const QColor &color, int size)
{
    static const bool initialised = (initIconResource(), true);
    Q_UNUSED(initialised);

    // A few dozen entries at most: the set's symbols in the theme's colours. Emptied with
    // the application, as pixmaps must not outlive it.
    static QHash<QString, QIcon> drawn;
    if (drawn.isEmpty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { drawn.clear(); });
    const QString key = QStringLiteral("%1 %2 %3").arg(name).arg(color.rgba()).arg(size);
    const auto found = drawn.constFind(key);
    if (found != drawn.cend())
        return *found;
    return *drawn.insert(key, draw(name, color, size));
}

} // namespace Icon
