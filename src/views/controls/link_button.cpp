/*
 * Draws a text link with optional symbols on both sides, an underline bar and colours that follow
 * the hover and enabled states. symbolsWidth() feeds both the size hint and the eliding, while
 * paintEvent() steps through the same parts from left to right, so a change to a gap or symbol has
 * to be made in both.
 */
#include "views/controls/link_button.h"

#include "views/theme/control_styles.h"
#include "views/theme/icon.h"

#include <QPainter>

LinkButton::LinkButton(const LinkButtonStyle &style, const QString &text, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setText(text);
    setFont(style.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(style.focusPolicy);
    setSizePolicy(style.elide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text colour, the bar and the font's underline can all depend on hovering.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

void LinkButton::setSymbol(const QString &name)
{
    m_symbol = name;
    // A symbol takes room of its own, so layouts must ask for the size again.
    updateGeometry();
    update();
}

int LinkButton::symbolSize() const
{
    // Without a size in the style the symbol follows the font: a text height of 18 gives 16.
    return m_style.symbolSize > 0 ? m_style.symbolSize : fontMetrics().height() - 2;
}

int LinkButton::symbolsWidth() const
{
    int width = 0;
    // Each symbol brings one gap, on the side towards the text: two of 14 with a gap of 4 take 36.
    for (const bool shown : {!m_symbol.isEmpty(), !m_style.trailingSymbol.isEmpty()}) {
        if (shown)
            width += symbolSize() + m_style.symbolGap;
    }
    return width;
}

QString LinkButton::shownText() const
{
    if (!m_style.elide)
        return text();
    const QMargins padding = m_style.padding;
    const int room = width() - padding.left() - padding.right() - symbolsWidth();
    // The room is negative when the button is narrower than its padding and symbols; it then
    // counts as 0.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QColor LinkButton::color() const
{
    QColor color = isHovered() && m_style.hover.isValid() ? m_style.hover : m_style.text;
    // Multiplied rather than set, so a translucent colour fades in proportion: 0.8 at an opacity
    // of 0.5 becomes 0.4.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * m_style.disabledOpacity);
    return color;
}

QSize LinkButton::sizeHint() const
{
    const QMargins padding = m_style.padding;
    // Measures the whole text, not shownText(), which depends on the current width and would keep
    // a narrowed link from asking for its full width again.
    return {padding.left() + symbolsWidth() + fontMetrics().horizontalAdvance(text()) + padding.right(),
            padding.top() + fontMetrics().height() + padding.bottom()};
}

QSize LinkButton::minimumSizeHint() const
{
    if (!m_style.elide)
        return sizeHint();
    const QMargins padding = m_style.padding;
    return {padding.left() + padding.right(), sizeHint().height()};
}

FocusRing LinkButton::focusRing() const
{
    return {m_style.focusRing, m_style.focusWidth, m_style.focusRadius};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    const LinkButtonStyle &style = m_style;
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QColor color = this->color();
    // The line of text, centred in any height beyond the one asked for.
    const int top = style.padding.top() + std::max(height() - sizeHint().height(), 0) / 2;
    const int size = symbolSize();
    const auto symbolBox = [&](int x) { return QRect(x, top + (metrics.height() - size) / 2, size, size); };
    int x = style.padding.left();
    if (!m_symbol.isEmpty()) {
        Icon::symbol(m_symbol, color, size).paint(&painter, symbolBox(x));
        x += size + style.symbolGap;
    }
    const QString shown = shownText();
    const int textWidth = metrics.horizontalAdvance(shown);
    // The hover bar replaces the resting one; with neither colour valid no bar is drawn.
    const QColor bar = isHovered() && style.hoverUnderline.isValid() ? style.hoverUnderline : style.underline;
    if (bar.isValid()) {
        // With top 4, ascent 12, height 16 and a drop of 1, the bar starts at 17 from the baseline
        // or at 21 below the line.
        const int barTop = top + (style.underlineBelowLine ? metrics.height() : metrics.ascent()) + style.underlineDrop;
        painter.fillRect(QRect(x, barTop, textWidth, style.underlineHeight), bar);
    }
    if (style.fontUnderline && isHovered()) {
        // A copy for the painter only: setting the widget's own font here would trigger new
        // layouts and paints.
        QFont font = this->font();
        font.setUnderline(true);
        painter.setFont(font);
    }
    painter.setPen(color);
    painter.drawText(QRect(x, top, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += textWidth + style.symbolGap;
    if (!style.trailingSymbol.isEmpty())
        Icon::symbol(style.trailingSymbol, color, size).paint(&painter, symbolBox(x));
}
