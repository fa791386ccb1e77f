/*
 * Draws a square icon button of fixed size: an optional rounded fill with a centred symbol on it.
 * Colours and sizes come from the style, which is held by reference and must outlive the button.
 */
#include "views/new_project/icon_square.h"

#include "views/controls/plain_text.h"
#include "views/new_project/new_project_styles.h"
#include "views/theme/icon.h"

#include <QEvent>
#include <QPainter>

IconSquare::IconSquare(const IconSquareStyle &style, const QString &symbol, const QString &label, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
    , m_symbol(symbol)
{
    setToolTip(plainToolTip(label));
    setAccessibleName(label);
    setFixedSize(style.side, style.side);
    setCursor(Qt::PointingHandCursor);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize IconSquare::sizeHint() const
{
    return {m_style.side, m_style.side};
}

// The colours are read from the style while painting, so a palette change needs no more than a
// repaint. The base class still gets the event.
void IconSquare::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    PaintedButton::changeEvent(event);
}

FocusRing IconSquare::focusRing() const
{
    return {m_style.focusRing, 2, m_style.radius};
}

void IconSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it fades the fill and the symbol alike.
    if (!isEnabled())
        painter.setOpacity(m_style.disabledOpacity);
    // An invalid hover colour keeps the normal fill under the pointer; an invalid fill leaves the
    // background unpainted.
    const QColor fill = isHighlighted() && m_style.hover.isValid() ? m_style.hover : m_style.fill;
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);
    }
    QRect glyph(0, 0, m_style.iconSize, m_style.iconSize);
    glyph.moveCenter(rect().center());
    Icon::symbol(m_symbol, m_style.icon, m_style.iconSize).paint(&painter, glyph);
}
