/*
 * Draws the tray's icon and words its tooltip from the number of waiting drafts. icon strokes the
 * path from glyph, adds a dot and, for a count above 0, lays a badge over the bottom right corner.
 * All measures are in units of size / 28, so the drawing scales as a whole.
 */
#include "desktop/menu_bar_label.h"

#include "views/theme/fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace MenuBarLabel {

QPainterPath glyph(qreal unit)
{
    QPainterPath path(QPointF(9 * unit, 21 * unit));
    path.lineTo(9 * unit, 13 * unit);
    // The arc's box spans 9 to 18 across and 8.5 to 17.5 down. It starts at the left point (9,
    // 13), where the stem ends, and turns clockwise to the top (13.5, 8.5).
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
        const QString text = QString::number(count);
        const qreal height = 13 * u;
        const qreal padding = 6 * u;
        // A long number takes a smaller type, so the badge keeps inside the icon.
        const qreal advance = QFontMetricsF(Fonts::system(11 * u, QFont::Bold)).horizontalAdvance(text);
        painter.setFont(Fonts::system(11 * u * std::min<qreal>(1, (size - padding) / advance), QFont::Bold));
        // The lower bound makes a single digit's badge a circle rather than a narrow pill.
        const qreal width = std::clamp(QFontMetricsF(painter.font()).horizontalAdvance(text) + padding, height, qreal(size));
        const QRectF pill(size - width, size - height, width, height);
        painter.setBrush(badge);
        painter.drawRoundedRect(pill, height / 2, height / 2);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
    }
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

QString toolTip(int count)
{
    return count > 0 ? QCoreApplication::translate("MenuBarLabel", "%1 waiting").arg(count) : QStringLiteral("Vantoly");
}

} // namespace MenuBarLabel
