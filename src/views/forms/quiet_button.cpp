/*
 * Paints a rounded, outlined button whose measures and colours come from its style. The width
 * follows the text in the style's font, and paintEvent picks the fill from the enabled and
 * highlighted state.
 */
#include "views/forms/quiet_button.h"

#include "views/style/styles.h"

#include <QPainter>

QuietButton::QuietButton(const QuietButtonStyle &style, const QString &text, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setText(text);
    setFont(m_style.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QuietButton::sizeHint() const
{
    // A text 40 wide with a paddingX of 12 asks for 40 + 2 * 12 = 64.
    return {fontMetrics().horizontalAdvance(text()) + 2 * m_style.paddingX, m_style.height};
}

QSize QuietButton::minimumSizeHint() const
{
    return sizeHint();
}

FocusRing QuietButton::focusRing() const
{
    return {m_style.focusRing, m_style.borderWidth, m_style.radius};
}

void QuietButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so fill, outline and text fade alike.
    if (!isEnabled())
        painter.setOpacity(m_style.disabledOpacity);

    // A pen is centred on its path, so the shape moves in by half the border to keep the widget's
    // edge from clipping the stroke.
    const qreal inset = m_style.borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_style.border, m_style.borderWidth));
    painter.setBrush(isEnabled() && isHighlighted() ? m_style.hover : m_style.fill);
    painter.drawRoundedRect(shape, m_style.radius, m_style.radius);

    painter.setPen(m_style.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
