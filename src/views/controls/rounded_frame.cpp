/*
 * Paints a rounded box from a style, which the widget keeps as its own copy. The static paint()
 * does the drawing, so other widgets can use it with their own painter.
 */
#include "views/controls/rounded_frame.h"

#include <QPainter>

RoundedFrame::RoundedFrame(const FrameStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
}

void RoundedFrame::setStyle(const FrameStyle &style)
{
    m_style = style;
    update();
}

void RoundedFrame::paint(QPainter &painter, const QRectF &rect, const FrameStyle &style)
{
    // Keeps the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    qreal inset = 0;
    if (style.border.isValid()) {
        QPen pen(style.border, style.borderWidth);
        if (!style.dashes.isEmpty())
            pen.setDashPattern(style.dashes);
        painter.setPen(pen);
        // The border's middle runs half its width in, so that all of it shows.
        inset = style.borderWidth / 2;
    } else {
        painter.setPen(Qt::NoPen);
    }
    // An invalid colour would still make a solid brush, so no fill has to be asked for explicitly.
    painter.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), style.radius, style.radius);
    painter.restore();
}

void RoundedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_style);
}
