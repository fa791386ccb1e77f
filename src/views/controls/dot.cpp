/*
 * Paints an antialiased circle across a fixed square widget, with setColor() asking for a repaint
 * only when the colour differs.
 */
#include "views/controls/dot.h"

#include <QPainter>

Dot::Dot(const DotStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setFixedSize(style.size, style.size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Dot::setColor(const QColor &color)
{
    if (m_style.color == color)
        return;
    // The style is this dot's own copy, so other dots keep their colour.
    m_style.color = color;
    update();
}

void Dot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.color);
    painter.drawEllipse(QRectF(rect()));
}
