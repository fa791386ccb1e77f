/*
 * Paints one flat segment from a style held by reference, which must outlive the button. The
 * button does not change its chosen state on a click; the owner does so through set().
 */
#include "views/controls/segment_button.h"

#include <QFontMetrics>
#include <QPainter>

SegmentButton::SegmentButton(const SegmentStyle &style, const QString &title, bool on, bool marked, QWidget *parent)
    : PaintedButton(parent), m_style(style), m_on(on), m_marked(marked)
{
    setText(title);
    setCursor(Qt::ArrowCursor);
}

void SegmentButton::set(const QString &title, bool on, bool marked)
{
    setText(title);
    m_on = on;
    m_marked = marked;
    // setText() asks for a new layout itself when the title changes; the two flags need only this
    // repaint.
    update();
}

QSize SegmentButton::sizeHint() const
{
    return {QFontMetrics(m_style.font).horizontalAdvance(text()) + 2 * m_style.paddingX, m_style.height};
}

FocusRing SegmentButton::focusRing() const
{
    return {m_style.focusRing, m_style.focusWidth, 0};
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_on ? m_style.on : m_style.off);
    // Marked wins over chosen for the text, while the face still shows whether the segment is
    // chosen.
    painter.setPen(m_marked ? m_style.marked : m_on ? m_style.onText : m_style.offText);
    painter.setFont(m_style.font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
