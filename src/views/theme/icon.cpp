#include "views/theme/icon.h"

#include "views/theme/symbol_weight.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

static void initIconResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace Icon {

namespace {

//! How much thicker than regular each weight draws the strokes.
qreal thickening(Weight weight)
{
    switch (weight) {
    case Weight::regular:
        break;
    case Weight::medium:
        return 1.15;
    case Weight::semibold:
        return 1.3;
    case Weight::bold:
        return 1.55;
    case Weight::heavy:
        return 1.85;
    case Weight::black:
        return 2.1;
    }
    return 1;
}

//! The symbol's drawing with every stroke width thickened for \a weight.
QByteArray source(const QString &name, Weight weight)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = file.readAll();
    const qreal factor = thickening(weight);
    if (factor == 1)
        return svg;
    static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(svg);
    QString thickened;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = width.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        thickened += QStringView(text).sliced(done, match.capturedStart() - done);
        thickened += QStringLiteral("stroke-width=\"%1\"").arg(match.captured(1).toDouble() * factor);
        done = match.capturedEnd();
    }
    thickened += QStringView(text).sliced(done);
    return thickened.toUtf8();
}

QIcon draw(const QString &name, const QColor &color, int size, Weight weight)
{
    QSvgRenderer renderer(source(name, weight));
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
    return symbol(name, color, size, Weight::regular);
}

QIcon symbol(const QString &name, const QColor &color, int size, Weight weight)
{
    static const bool initialised = (initIconResource(), true);
    Q_UNUSED(initialised);

    // A few dozen entries at most: the set's symbols in the theme's colours. Emptied with
    // the application, as pixmaps must not outlive it.
    static QHash<QString, QIcon> drawn;
    if (drawn.isEmpty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { drawn.clear(); });
    const QString key = QStringLiteral("%1 %2 %3 %4").arg(name).arg(color.rgba()).arg(size).arg(int(weight));
    const auto found = drawn.constFind(key);
    if (found != drawn.cend())
        return *found;
    return *drawn.insert(key, draw(name, color, size, weight));
}

} // namespace Icon
