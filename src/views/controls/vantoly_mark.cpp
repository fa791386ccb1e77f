/*
 * Draws a rounded square, a stroked stem with a shoulder, and a dot, all measured in the units of
 * the style's square grid. The painter is scaled once to map that grid onto the widget, so the
 * same numbers serve different sizes.
 */
#include "views/controls/vantoly_mark.h"

#include "views/theme/control_styles.h"

#include <QPainter>
#include <QPainterPath>

VantolyMark::VantolyMark(const MarkStyle &style, int size, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    // Equal sides give the same scale in both directions, so the corners and the dot keep their
    // proportions.
    setFixedSize(size, size);
}

void VantolyMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is in grid units.
    painter.scale(width() / m_style.grid, height() / m_style.grid);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(QRectF(0, 0, m_style.grid, m_style.grid), m_style.radius, m_style.radius);

    const QPointF centre = m_style.shoulderCentre;
    const qreal r = m_style.shoulderRadius;
    // The stem ends at the shoulder circle's leftmost point, exactly where the arc begins; with
    // another end point arcTo() would add a connecting line.
    QPainterPath stroke(m_style.stemBottom);
    stroke.lineTo(centre.x() - r, centre.y());
    // From the leftmost point over the upper-left quarter to the top.
    stroke.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180, -90);
    // The pen width is in grid units too and grows with the mark.
    QPen pen(m_style.stroke, m_style.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // Without this the open path would be filled as if it were closed.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);

    // No outline, so the dot keeps its exact size.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.stroke);
    painter.drawEllipse(m_style.dot);
}
