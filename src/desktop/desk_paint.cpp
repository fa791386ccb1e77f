/*
 * Paints icons centred in a box and builds rounded-rectangle paths.
 */
#include "desktop/desk_paint_p.h"

#include "views/theme/icon.h"

#include <QPainter>

namespace DeskPaint {

void symbol(QPainter &painter, const QString &name, const QColor &color, int size, const QRect &in)
{
    const QIcon icon = Icon::symbol(name, color, size);
    // A 16 pixel symbol in a box 30 pixels wide gets (30 - 16) / 2 = 7 pixels on its left.
    const QRect box(in.x() + (in.width() - size) / 2, in.y() + (in.height() - size) / 2, size, size);
    icon.paint(&painter, box);
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace DeskPaint
