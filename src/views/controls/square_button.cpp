/*
 * Draws a fixed-size icon button from a style held by reference: an optional rounded background
 * with a centred symbol on top. An invalid colour stands for "none" in the fill and hover fields,
 * and the two style builders rely on that to get different behaviour from one paint routine.
 */
#include "views/controls/square_button.h"

#include "views/controls/plain_text.h"
#include "views/theme/icon.h"
#include "views/theme/tokens.h"

#include <QPainter>

using Color::Token;

// Leaves the fill unset, so the button has no background until it is highlighted.
SquareButtonStyle SquareButtonStyle::plain(const Tokens &colors)
{
    SquareButtonStyle style;
    style.icon = colors[Token::muted];
    style.hover = colors[Token::hover];
    style.focusRing = colors[Token::brandText];
    return style;
}

SquareButtonStyle SquareButtonStyle::lime(const Tokens &colors)
{
    SquareButtonStyle style = plain(colors);
    style.fill = colors[Token::brand];
    style.icon = colors[Token::onBrand];
    // An invalid hover colour makes paintEvent() keep the fill; the one taken over from plain()
    // would replace it while highlighted.
    style.hover = QColor();
    return style;
}

SquareButton::SquareButton(const SquareButtonStyle &style, const QString &symbol, const QString &label, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
    , m_symbol(symbol)
{
    setIconSize(QSize(style.iconSize, style.iconSize));
    setToolTip(plainToolTip(label));
    setAccessibleName(label);
    // The size is taken from the style once, here; a later change to its side does not resize the
    // button, while colours and radius are read at each paint.
    setFixedSize(style.side, style.side);
    setCursor(Qt::PointingHandCursor);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize SquareButton::sizeHint() const
{
    return {m_style.side, m_style.side};
}

FocusRing SquareButton::focusRing() const
{
    return {m_style.focusRing, 2, m_style.radius};
}

void SquareButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(m_style.disabledOpacity);
    // A highlighted plain button takes the hover colour, a highlighted lime one keeps its fill,
    // and a plain one at rest ends up with an invalid colour and so no background.
    const QColor fill = isHighlighted() && m_style.hover.isValid() ? m_style.hover : m_style.fill;
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);
    }
    QRect glyph(QPoint(), iconSize());
    // With the default side of 32 and icon size of 14, the glyph starts at 9 and leaves 9 pixels
    // on either side.
    glyph.moveCenter(rect().center());
    Icon::symbol(m_symbol, m_style.icon, m_style.iconSize).paint(&painter, glyph);
}
