/*
 * Draws an outlined button whose title stands between two optional symbols. sizeHint() and
 * paintEvent() add up the same paddings, gaps and symbol sizes separately, so a change in one has
 * to be made in the other too. Hover and appearance changes only ask for a repaint, because the
 * colours are looked up while painting.
 */
#include "views/homes/dev_button.h"

#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QPainter>

using Color::Token;

namespace {

constexpr int devButtonPadding = 10;
constexpr int devSymbolSize = 11;
constexpr int devButtonGap = 4;

} // namespace

DevButton::DevButton(Theme &theme, const QString &title, const std::optional<QString> &icon,
                     const std::optional<QString> &after, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_icon(icon)
    , m_after(after)
{
    setText(title);
    setAccessibleName(title);
    setFont(Fonts::system(12.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize DevButton::sizeHint() const
{
    // A title 60 wide with both symbols gives 20 + 60 + 15 + 15 = 110.
    int width = 2 * devButtonPadding + fontMetrics().horizontalAdvance(text());
    if (m_icon)
        width += devSymbolSize + devButtonGap;
    if (m_after)
        width += devButtonGap + devSymbolSize;
    return {width, 28};
}

void DevButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[Token::lineStrong], 1));
    painter.setBrush(colors[isHovered() ? Token::hover : Token::bg]);
    // The one-point pen runs along the middle of the path, so half a point of inset keeps the
    // outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const QColor ink = colors[Token::ink];
    // Whole-number division: at the height of 28 the symbol starts at 8.
    const int symbolTop = (height() - devSymbolSize) / 2;
    int x = devButtonPadding;
    if (m_icon) {
        Icon::symbol(*m_icon, ink, devSymbolSize).paint(&painter, QRect(x, symbolTop, devSymbolSize, devSymbolSize));
        x += devSymbolSize + devButtonGap;
    }
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(ink);
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // With a 60-wide title and both symbols, x goes 10, 25, 89; the last symbol ends at 100 and
    // leaves the right padding of 10.
    x += textWidth + devButtonGap;
    if (m_after)
        Icon::symbol(*m_after, ink, devSymbolSize).paint(&painter, QRect(x, symbolTop, devSymbolSize, devSymbolSize));
}
