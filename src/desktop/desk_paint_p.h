#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QString>

class QPainter;

namespace DeskPaint {

//! Draws the symbol at \a size, centred in \a in.
void symbol(QPainter &painter, const QString &name, const QColor &color, int size, const QRect &in);
//! A rounded rectangle.
QPainterPath rounded(const QRectF &rect, qreal radius);

} // namespace DeskPaint
