#include "desktop/menu_bar_label.h"

#include "views/theme/fonts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace MenuBarLabel {

QPainterPath glyph(qreal unit)
{
    QPainterPath path(QPointF(9 * unit, 21 * unit));
    path.lineTo(9 * unit, 13 * unit);
    path.arcTo(QRectF(9 * unit, 8.5 * unit, 9 * unit, 9 * unit), 180, -90);
    return path;
}

QIcon icon(const QColor &ink, const QColor &badge, int count, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 28.0;
    painter.setPen(QPen(ink, 3.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(glyph(u));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(18.5 * u, 8.5 * u), 2.1 * u, 2.1 * u);
    if (count > 0) {
        const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
        QFont font = Fonts::system(11 * u, QFont::Bold);
        painter.setFont(font);
        const qreal height = 13 * u;
        const qreal width = std::max(height, painter.fontMetrics().horizontalAdvance(text) + 6 * u);
        const QRectF pill(size - width, size - height, width, height);
        painter.setBrush(badge);
        painter.drawRoundedRect(pill, height / 2, height / 2);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
    }
    painter.end();
    return QIcon(pixmap);
}

QString toolTip(int count)
{
    return count > 0 ? QCoreApplication::translate("MenuBarLabel", "%1 waiting").arg(count) : QStringLiteral("Vantoly");
}

} // namespace MenuBarLabel
