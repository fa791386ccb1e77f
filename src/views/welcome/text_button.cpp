/*
 * Draws a text link by hand, with an optional symbol and rule. The size policy is fixed, so
 * sizeHint decides the real size, and it has to count the same margins, symbol width and underline
 * drop that paintEvent uses.
 */
#include "views/welcome/text_button.h"

#include "views/theme/fonts.h"
#include "views/theme/icon.h"

#include <QPainter>

namespace {

constexpr int underlineDrop = 3;
constexpr int symbolGap = 5;

} // namespace

TextButton::TextButton(const Tokens &colors, const QString &title, qreal size, Color::Token color, bool underlined,
                       QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
    , m_color(color)
    , m_underlined(underlined)
{
    setText(title);
    setFont(Fonts::system(size));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    // The symbol changes the preferred width, so the layout has to be told as well as the widget
    // repainted.
    updateGeometry();
    update();
}

int TextButton::symbolWidth() const
{
    // The symbol's room grows with the font: a text height of 16 gives 16 + 5 = 21, and no symbol
    // takes nothing.
    return m_symbol.isEmpty() ? 0 : fontMetrics().height() + symbolGap;
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With a title 50 wide and 16 high this is 54 by 21: 2 on either side, and 3 for the drop plus
    // 2 below the text's height.
    return {symbolWidth() + metrics.horizontalAdvance(text()) + 4, metrics.height() + underlineDrop + 2};
}

FocusRing TextButton::focusRing() const
{
    return {m_colors[Color::Token::brandText], 1.5, 4};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QColor color = isEnabled() ? m_colors[m_color] : Color::faded(m_colors[m_color], 0.45);
    if (!m_symbol.isEmpty()) {
        // At a text height of 16 the symbol is 14 wide and ends at 16, while the text starts at 2
        // + 21 = 23.
        const int size = metrics.height() - 2;
        Icon::symbol(m_symbol, color, size).paint(&painter, QRect(2, 2, size, size));
    }
    const QRect text(2 + symbolWidth(), 1, width() - 4 - symbolWidth(), metrics.height());
    if (m_underlined)
        painter.fillRect(QRect(text.left(), text.top() + metrics.ascent() + underlineDrop, metrics.horizontalAdvance(this->text()), 1),
                         m_colors[Color::Token::lineStrong]);
    painter.setPen(color);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, this->text());
}
